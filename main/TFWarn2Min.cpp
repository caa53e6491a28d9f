/*
 * Creates the two-minute warning dialog, giving only its object name and title.
 */
#include "main/TFWarn2Min.h"

namespace qm {

TFWarn2Min::TFWarn2Min(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFWarn2Min"));
    setWindowTitle(QStringLiteral("Two Minute Warning!"));
}

} // namespace qm
