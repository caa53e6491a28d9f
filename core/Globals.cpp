/*
 * Supplies the built-in values that the array globals start from, and puts every shared variable
 * back to its built-in value by expanding the single globals list into plain assignments. It then
 * calls FreePairArrays so the deck store is cleared too.
 */
#include "core/Globals.h"

#include "core/DeckStore.h"

namespace qm {

LeitnerIntervalArray DefaultLeitnerIntervals()
{
    return {0, 0, 3, 6, 12, 24, 48, 96, 192, 384};
}

CustomColorArray DefaultCustomColors()
{
    return {QStringLiteral("3397FB"), QStringLiteral("227488"), QStringLiteral("D8FEFC"), QStringLiteral("EF9B34"),
            QStringLiteral("FBAAFD"), QStringLiteral("DABCBA"), QStringLiteral("76E7AB"), QStringLiteral("ECECB9"),
            QStringLiteral("FAD1CB"), QStringLiteral("B0FDCD"), QStringLiteral("808022"), QStringLiteral("C9E391"),
            QStringLiteral("24CCEA"), QStringLiteral("7777FF"), QStringLiteral("73C6CC"), QStringLiteral("57FDF0")};
}

void ResetProgramState()
{
#define QM_RESET_GLOBAL(type, name, init) name = init;
    QM_PROGRAM_GLOBALS(QM_RESET_GLOBAL)
#undef QM_RESET_GLOBAL
    FreePairArrays();
}

} // namespace qm
