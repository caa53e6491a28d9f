#include "study/TFTimPromo.h"

namespace qm {

TFTimPromo::TFTimPromo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFTimPromo"));
    setWindowTitle(QStringLiteral("Pair Promotion"));
}

} // namespace qm
