#include "main/TFMain.h"

// Steps of the main window's start-up and shut-down that belong to other parts of the program:
// each is replaced by the real one where that part is built (move the function to its own file
// and delete it here).

namespace qm {

bool TFMain::ShowStartupTips()
{
    return true;  // the tips window
}

void TFMain::FileExitQAClick()
{
    // closing the open deck
}

bool TFMain::EditorIsVisible()
{
    return false;  // the pair editor
}

bool TFMain::RestoreEditor()
{
    return false;  // the pair editor
}

void TFMain::FreeCheersAndJeers()
{
    // the cheers-and-jeers lists of the deck
}

} // namespace qm
