#include "main/ProgramMainBlock.h"

int main(int argc, char** argv)
{
    return qm::ProgramMainBlock(argc, argv);
}
