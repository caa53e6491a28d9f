#pragma once

// What the journal fuzz target checks on every input, and what the test suite checks over its
// corpus: a folder holding a deck, another deck, a user's files and a link to a file outside is
// opened as the program opens a deck, with the input as the note of an interrupted edit beside
// the deck. Whatever the note says, nothing but the deck's own files may change: its source and
// companion, its numbered side files (a link among them never), the program's temporary names,
// the note itself, the lock and the names recovered files are given. The deck's source itself is
// never written by an open, so it must not change either.

#include "core/DeckDocument.h"
#include "core/DeckFileNames.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/Globals.h"
#include "core/PairEditJournal.h"
#include "core/Settings.h"
#include "fuzz/StoreChecks.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace qm::fuzz {

/// The deck every scene holds: five pairs, in plain text. Its bytes never change, so its checksum
/// (the journal's "deck" and "old" lines) is one the corpus and the dictionary can carry.
inline QByteArray journalSceneDeck()
{
    QByteArray source = "[Quizmark]\r\nIntroAudio=\r\n";
    for (int n = 1; n <= 5; ++n)
        source += "Q" + QByteArray::number(n) + "=q" + QByteArray::number(n) + "\r\nA" + QByteArray::number(n) +
                  "=a" + QByteArray::number(n) + "\r\n";
    return source;
}

/// The stem of the long-named deck beside the scene's deck: 130 bytes, longer than a temporary
/// name keeps.
inline QString journalSceneLongStem()
{
    return QString(126, QLatin1Char('L')) + QStringLiteral("DECK");
}

/// The scene below root: root/decks holds deck.qzs with side files DECKQ1.JPG, DECKA2.RTF and
/// DECKQ3.WAV, two files under the deck's temporary names (as an edit leaves them), one under a
/// temporary name of the previous release (which named no deck), another deck with its companion,
/// side file and a file waiting under that deck's temporary name, a file waiting under the
/// temporary name of a deck of a long name, the user's notes and backups,
/// and DECKQ9.JPG, a link to root/outside/target.txt. The program's own folders lie in
/// root/program. A null journal plants none.
inline bool plantJournalScene(const QString& root, const QByteArray& journal)
{
    QDir(root).removeRecursively();
    const QString decks = root + QStringLiteral("/decks/");
    const QString outside = root + QStringLiteral("/outside/");
    if (!QDir().mkpath(decks) || !QDir().mkpath(outside))
        return false;
    resetInto(root + QStringLiteral("/program"));
    bool ok = writeRaw(decks + QStringLiteral("deck.qzs"), journalSceneDeck());
    const std::pair<const char*, const char*> files[] = {
        {"DECKQ1.JPG", "q1 picture"},
        {"DECKA2.RTF", "a2 text"},
        {"DECKQ3.WAV", "q3 sound"},
        {"DECK.qm-renumber-7-1.tmp", "waiting q4 picture"},
        {"DECK.qm-renumber-7-2.tmp", "waiting a5 sound"},
        {"qm-renumber-7-4.tmp", "an earlier version's waiting file"},
        {"OTHER.qm-renumber-3-1.tmp", "other deck's waiting picture"},
        {"other.qzs", "[Quizmark]\r\nQ1=o1\r\nA1=o1\r\n"},
        {"other.qzd", "[Settings]\r\nQ&A1=other progress\r\n"},
        {"OTHERQ1.JPG", "other deck's picture"},
        {"notes.txt", "the user's notes"},
        {"deck.qzs.backup", "the user's backup of the deck"},
        {"deck.qzd.backup", "the user's backup of the companion"},
    };
    for (const auto& [name, content] : files)
        ok = ok && writeRaw(decks + QLatin1String(name), content);
    // A deck of a long name beside it, with a file waiting under its temporary name: the name is
    // cut to fit and carries a hash of the whole stem, so no other deck's note can name it.
    const DeckFileNames longDeck(decks + journalSceneLongStem() + QStringLiteral(".qzs"));
    ok = ok && writeRaw(decks + longDeck.temporaryName(7, 1), "long deck's waiting picture");
    ok = ok && writeRaw(outside + QStringLiteral("target.txt"), "a file outside the deck's folder");
    ok = ok && ::symlink(QFile::encodeName(outside + QStringLiteral("target.txt")).constData(),
                         QFile::encodeName(decks + QStringLiteral("DECKQ9.JPG")).constData()) == 0;
    if (!ok)
        return false;
    // The companion as the program makes it at a deck's first open.
    DeckPath = decks + QStringLiteral("deck.qzs");
    DeckSettingsPath = CompanionPathFor(DeckPath);
    NewDeckSettings = true;
    ok = WriteFileOptions(false);
    NewDeckSettings = false;
    return ok && (journal.isNull() || writeRaw(PairEditJournalPath(DeckPath), journal));
}

/// The paths an input cannot know (the scene lies in a fresh folder each run) stand in it as
/// words: "@DECKQZD@" the deck's companion, "@OTHERQZD@" the other deck's, "@OUTSIDE@" the file
/// outside; each becomes its absolute path in base64, as the journal writes paths.
inline QByteArray withScenePaths(QByteArray journal, const QString& root)
{
    const std::pair<const char*, QString> words[] = {
        {"@DECKQZD@", root + QStringLiteral("/decks/deck.qzd")},
        {"@OTHERQZD@", root + QStringLiteral("/decks/other.qzd")},
        {"@OUTSIDE@", root + QStringLiteral("/outside/target.txt")},
    };
    for (const auto& [word, path] : words)
        journal.replace(word, path.toUtf8().toBase64());
    return journal;
}

/// What stands at every path below root, links and FIFOs as themselves (never read through).
inline QMap<QString, QByteArray> journalSceneSnapshot(const QString& root)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = path.mid(root.size() + 1);
        if (name.startsWith(QStringLiteral("program")))
            continue;
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        QByteArray what;
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
            what = "link " + QByteArray(target, n > 0 ? n : 0);
        } else if (S_ISDIR(st.st_mode)) {
            what = "folder";
        } else if (S_ISREG(st.st_mode)) {
            // The scene's files are a few bytes: read as they come, up to 1 MiB, rather than into a
            // buffer of that size for each one.
            QFile file(path);
            what = "file ";
            if (!file.open(QIODevice::ReadOnly))
                what += '?';
            char chunk[4096];
            for (qint64 got = 0;
                 file.isOpen() && what.size() < (1 << 20) && (got = file.read(chunk, sizeof chunk)) > 0;)
                what.append(chunk, got);
        } else {
            what = "special";
        }
        entries.insert(name, what);
    }
    return entries;
}

/// Whether a path below the scene's root is one of the deck's own files, which a note may change
/// (a file under the previous release's temporary names may be the deck's; the other deck's
/// waiting file never is).
inline bool isDecksOwnFile(const QString& name)
{
    static const QRegularExpression own(
        QStringLiteral(
            "^decks/(deck\\.qzd|deck\\.qzs\\.journal|deck\\.qzs\\.lock|deck\\.qz[sd]\\.[A-Za-z0-9]{6}|"
            "DECK[QA][0-9]+\\.(RTF|WAV|JPG)|(DECK\\.)?qm-renumber-[0-9]+-[0-9]+\\.tmp)(\\.recovered[0-9]*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    // The link shipped among the side files is no file of the deck: it must stay as it is.
    return own.match(name).hasMatch() && name.compare(QStringLiteral("decks/DECKQ9.JPG"), Qt::CaseInsensitive) != 0;
}

/// Opens the scene's deck as the program does (companion beside it, recovery first).
inline bool openJournalScene(const QString& root)
{
    DeckPath = root + QStringLiteral("/decks/deck.qzs");
    FileKind = fkSource;
    RichTextSource = false;
    DeckSettingsPath = CompanionPathFor(DeckPath);
    StatsFilePath = DeckSettingsPath;
    ReadOnlyDeck = 0;
    LoadStatus = lsOK;
    const bool opened = OpenDeckFiles();
    FreePairData();
    ClearDeckDocuments();
    return opened;
}

/// What changed outside the deck's own files between two snapshots, or empty.
inline QString journalSceneChanges(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
{
    QStringList changes;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!isDecksOwnFile(it.key()) && after.value(it.key()) != it.value())
            changes.append(it.key() + (after.contains(it.key()) ? QStringLiteral(" changed") : QStringLiteral(" gone")));
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.contains(it.key()))
            continue;
        if (!isDecksOwnFile(it.key()))
            changes.append(it.key() + QStringLiteral(" appeared"));
        else if (!it.value().startsWith("file "))
            changes.append(it.key() + QStringLiteral(" appeared as no plain file"));
    }
    return changes.join(QStringLiteral(", "));
}

/// The whole check of one note: empty when nothing but the deck's own files changed.
inline QString checkJournal(const QByteArray& journal, const QString& root)
{
    QuietDialogs quiet;
    if (!plantJournalScene(root, withScenePaths(journal, root)))
        return QStringLiteral("the scene could not be made in ") + root;
    const QMap<QString, QByteArray> before = journalSceneSnapshot(root);
    openJournalScene(root);
    return journalSceneChanges(before, journalSceneSnapshot(root));
}

} // namespace qm::fuzz
