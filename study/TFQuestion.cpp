#include "study/TFQuestion.h"

namespace qm {

TFQuestion::TFQuestion(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TFQuestion"));
    setWindowTitle(QStringLiteral("Question"));
}

} // namespace qm
