#include "main/TFStats.h"

namespace qm {

TFStats::TFStats(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFStats"));
    setWindowTitle(QStringLiteral("File Statistics For..."));
}

} // namespace qm
