#include "editor/TFMyAnswer.h"

namespace qm {

TFMyAnswer::TFMyAnswer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFMyAnswer"));
}

} // namespace qm
