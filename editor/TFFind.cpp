#include "editor/TFFind.h"

namespace qm {

TFFind::TFFind(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFFind"));
    setWindowTitle(QStringLiteral("Find/Replace"));
}

} // namespace qm
