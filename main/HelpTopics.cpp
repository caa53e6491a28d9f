/*
 * Sets the help viewer's folder to the shared files' "Help Files" again before each topic is
 * shown.
 */
#include "main/HelpTopics.h"

#include "core/Globals.h"
#include "kit/widgets/Help.h"

namespace qm {

void SetHelpFolder()
{
    kit::Help::setFolder(SharedFilesDir + QStringLiteral("/Help Files"));
}

bool ShowHelpTopic(int context, QWidget* asker)
{
    SetHelpFolder();
    return kit::Help::show(context, asker);
}

} // namespace qm
