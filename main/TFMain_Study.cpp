// TFMain: the study features the main window starts for a deck run.

#include "main/TFMain.h"

#include "study/AutoChoice.h"

namespace qm {

void TFMain::BuildAutoMultipleChoice()
{
    qm::BuildAutoMultipleChoice();
}

} // namespace qm
