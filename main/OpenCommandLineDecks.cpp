#include "main/ProgramMainBlock.h"

#include "core/Globals.h"
#include "kit/base/Dialogs.h"
#include "kit/base/RenameNoReplace.h"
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

QString BrowserCacheName(const QString& path)
{
    // A copy in a browser's temporary internet files carries a bracketed count before its
    // extension. Only the file's own name is looked at and changed: the new name stays in the
    // copy's folder, whatever the folders above are called.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    const qsizetype close = name.lastIndexOf(QStringLiteral("]."));
    if (close < 2 || !path.contains(QStringLiteral("nternet")))
        return QString();
    return path.left(slash + 1) + name.left(close - 2) + name.mid(close + 1);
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
        // Names are read as UTF-8, each byte that is not UTF-8 turned into U+FFFD: such a name
        // leads to no file, and would be reported as a deck gone from the recent-files list. What
        // is wrong is the name, and the user is told so.
        if (!info.exists() && argument.contains(QChar::ReplacementCharacter)) {
            kit::Dialogs::message(NameNotUtf8Caption,
                                  argument + QStringLiteral(" cannot be opened: its name, or the name of a folder it "
                                                            "is in, is not valid UTF-8 (each \uFFFD stands for a "
                                                            "byte that is not), and the program opens only files "
                                                            "whose names are. Rename the file or the folder, then "
                                                            "open the deck again."),
                                  kit::MsgIcon::Error);
            continue;
        }
        QString target = info.exists() ? info.absoluteFilePath() : argument;
        const QString shortName = info.exists() ? BrowserCacheName(target) : QString();
        if (!shortName.isEmpty()) {
            // Never over an existing file, never through a link: a copy that cannot take its name
            // is opened as it is, but a study or test file must carry its own name.
            if (kit::RenameNoReplace(target, shortName)) {
                target = shortName;
            } else if (target.endsWith(QStringLiteral(".qzz"), Qt::CaseInsensitive) ||
                       target.endsWith(QStringLiteral(".qzt"), Qt::CaseInsensitive)) {
                kit::Dialogs::show(QStringLiteral(
                    "Your browser software does not allow the renaming operation needed to directly run .qzz or "
                    ".qzt files. Please save the file to your computer and open it directly with Quizmark."));
                continue;
            }
        }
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
