#include "main/TFZoomRTF.h"

namespace qm {

TFZoomRTF::TFZoomRTF(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TFZoomRTF"));
}

} // namespace qm
