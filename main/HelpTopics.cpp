#include "main/HelpTopics.h"

#include "core/Globals.h"
#include "kit/Help.h"

namespace qm {

bool ShowHelpTopic(int context)
{
    // The shared files folder is fixed at start-up; asking here keeps every caller to one line.
    kit::Help::setFolder(SharedFilesDir + QStringLiteral("/Help Files"));
    return kit::Help::show(context);
}

} // namespace qm
