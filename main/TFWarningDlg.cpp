#include "main/TFWarningDlg.h"

namespace qm {

TFWarningDlg::TFWarningDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFWarningDlg"));
    setWindowTitle(QStringLiteral("Warning Dialog"));
}

} // namespace qm
