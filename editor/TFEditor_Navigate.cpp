#include "editor/TFEditor.h"

#include <QKeyEvent>

namespace qm {

void TFEditor::BBDownClick() {}

void TFEditor::BBUpClick() {}

void TFEditor::BBGoToPairClick() {}

bool TFEditor::EGoToPairKeyDown(QKeyEvent* event)
{
    Q_UNUSED(event);
    return false;
}

void TFEditor::BBAddPairClick() {}

void TFEditor::BBAddAtEndClick() {}

void TFEditor::BBDeletePairClick() {}

void TFEditor::BBCopyPairToClick(QObject* sender)
{
    Q_UNUSED(sender);
}

void TFEditor::BBSaveClick() {}

void TFEditor::BBRunPairClick() {}

void TFEditor::BBFindClick() {}

void TFEditor::BBCloseClick() {}

void TFEditor::FormHide() {}

bool TFEditor::PairRowsInsert(int pairNo)
{
    Q_UNUSED(pairNo);
    return false;
}

bool TFEditor::PairRowsDelete(int pairNo)
{
    Q_UNUSED(pairNo);
    return false;
}

bool TFEditor::PairRowsStoreCopy()
{
    return false;
}

} // namespace qm
