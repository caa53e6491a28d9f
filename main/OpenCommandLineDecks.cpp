#include "main/ProgramMainBlock.h"

namespace qm {

void OpenCommandLineDecks()
{
    // Filled in by the picture viewer's start-up routine: each existing deck named in ParamArr is
    // opened in turn.
}

} // namespace qm
