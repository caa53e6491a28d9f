#include "study/TFZoom.h"

namespace qm {

TFZoom::TFZoom(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TFZoom"));
}

} // namespace qm
