#include "editor/TFGlossary.h"

namespace qm {

TFGlossary::TFGlossary(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFGlossary"));
    setWindowTitle(QStringLiteral("Program or Edit Glossary Buttons"));
}

} // namespace qm
