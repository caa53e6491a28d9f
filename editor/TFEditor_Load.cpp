#include "editor/TFEditor.h"

namespace qm {

void TFEditor::FormShow() {}

void TFEditor::RebuildCategoryList() {}

} // namespace qm
