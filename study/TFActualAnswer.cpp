#include "study/TFActualAnswer.h"

namespace qm {

TFActualAnswer::TFActualAnswer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFActualAnswer"));
    setWindowTitle(QStringLiteral("Your Answer Was..."));
}

} // namespace qm
