#include "study/TFBmpview.h"

namespace qm {

TFBmpview::TFBmpview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFBmpview"));
    setWindowTitle(QStringLiteral(".BMP Viewer"));
}

} // namespace qm
