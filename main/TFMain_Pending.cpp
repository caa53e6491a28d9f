#include "main/TFMain.h"

// Steps of the main window that belong to other parts of the program: each is replaced by the
// real one where that part is built (move the function to its own file and delete it here).

namespace qm {

void TFMain::BuildAutoMultipleChoice()
{
    // the automatic multiple-choice pool
}

void TFMain::CreateCheersAndJeers()
{
    // the cheers-and-jeers lists of the deck
}

void TFMain::EditFileInQMClick()
{
    // the pair editor at pair 1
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
