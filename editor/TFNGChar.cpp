#include "editor/TFNGChar.h"

namespace qm {

TFNGChar::TFNGChar(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFNGChar"));
    setWindowTitle(QStringLiteral("Quizmark Character Inserter"));
}

} // namespace qm
