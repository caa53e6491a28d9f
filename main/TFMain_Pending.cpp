#include "main/TFMain.h"

// Steps of the main window that belong to other parts of the program: each is replaced by the
// real one where that part is built (move the function to its own file and delete it here).

namespace qm {

int TFMain::RunOptionsDialog()
{
    return 0;  // the options dialog
}

} // namespace qm
