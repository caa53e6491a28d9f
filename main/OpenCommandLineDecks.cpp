#include "main/ProgramMainBlock.h"

#include "core/Globals.h"
#include "kit/Dialogs.h"
#include "main/TFMain.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace qm {

QStringList CommandLineDeckArguments(const QStringList& arguments)
{
    static const QStringList switches = {QStringLiteral("/D"), QStringLiteral("/S"), QStringLiteral("/H"),
                                         QStringLiteral("/N"), QStringLiteral("/P")};
    QStringList decks;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (i <= 9)
            ParamArr[static_cast<size_t>(i)] = argument;
        // Only the exact upper-case switches are passed over: "/d" is tried as a deck.
        if (argument.isEmpty() || switches.contains(argument))
            continue;
        decks.append(argument);
    }
    return decks;
}

void OpenCommandLineDecks()
{
    OpenCommandLineDecks(QCoreApplication::arguments());
}

void OpenCommandLineDecks(const QStringList& arguments)
{
    if (!FMain)
        return;
    const QStringList decks = CommandLineDeckArguments(arguments);
    for (const QString& argument : decks) {
        // Told to end while a deck was opening (its introduction shown, say): no further deck.
        if (kit::Dialogs::unattended())
            break;
        const QFileInfo info(argument);
        const QString target = info.exists() ? info.absoluteFilePath() : argument;
        if (DeckOpen) {
            FMain->ClickFileExitQA();
            if (DeckOpen)
                continue;  // the user kept the open deck
        }
        // A name that does not exist is still opened, so that the user is told it is missing; the
        // open puts a deck into the recent files once it has opened.
        DeckPath = target;
        CommandLineDeck = 1;
        StartFromBeginning = 1;
        FMain->InitQZSFile();
    }
}

} // namespace qm
