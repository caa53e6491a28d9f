#include "kit/DialogsWidgets.h"
#include "main/ProgramMainBlock.h"

int main(int argc, char** argv)
{
    qm::kit::InstallWidgetDialogs();
    return qm::ProgramMainBlock(argc, argv);
}
