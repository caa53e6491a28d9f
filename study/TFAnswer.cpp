#include "study/TFAnswer.h"

namespace qm {

TFAnswer::TFAnswer(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TFAnswer"));
    setWindowTitle(QStringLiteral("Answer"));
}

} // namespace qm
