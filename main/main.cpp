#include "kit/widgets/DialogsWidgets.h"
#include "kit/base/LargePages.h"
#include "kit/media/MediaPlayer.h"
#include "main/ProgramMainBlock.h"

int main(int argc, char** argv)
{
    qm::kit::UseLargePagesForHeap();
    qm::kit::InstallWidgetDialogs();
    // Before anything starts the media framework: no network sources, no playlist following.
    qm::kit::MediaPlayer::confineFramework();
    return qm::ProgramMainBlock(argc, argv);
}
