#include "kit/DialogsWidgets.h"
#include "kit/LargePages.h"
#include "main/ProgramMainBlock.h"

int main(int argc, char** argv)
{
    qm::kit::UseLargePagesForHeap();
    qm::kit::InstallWidgetDialogs();
    return qm::ProgramMainBlock(argc, argv);
}
