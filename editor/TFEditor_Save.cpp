#include "editor/TFEditor.h"

namespace qm {

bool TFEditor::SavePair(int mode)
{
    Q_UNUSED(mode);
    return false;
}

void TFEditor::RBStandardClick() {}
void TFEditor::RBMultipleChoiceClick() {}
void TFEditor::RBFillInClick() {}
void TFEditor::RBTrueFalseClick(QObject* sender)
{
    Q_UNUSED(sender);
}
void TFEditor::CBMC1Click() {}
void TFEditor::CBConjugateClick() {}

} // namespace qm
