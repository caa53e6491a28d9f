#include "editor/TFEditor.h"

namespace qm {

void TFEditor::FormShow() {}

void TFEditor::RebuildCategoryList() {}

void TFEditor::setMainWindowForEditing(bool editing)
{
    Q_UNUSED(editing);
}

} // namespace qm
