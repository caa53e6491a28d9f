#pragma once

// What the plain-deck (.qzs) and native rich-text (.qzu) fuzz targets check on every input. The
// normal test suite runs the same checks over the fuzz corpora, so an input the fuzzer kept stays
// covered by every build. Each check returns an empty string when the input was read (or refused)
// soundly, else what went wrong; the fuzz target aborts on it, the test fails on it.

#include "core/AppHooks.h"
#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "kit/base/Dialogs.h"
#include "kit/base/RichDocument.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace qm::fuzz {

/// Answers every dialog at once (OK, or No to a question) while a check runs; gives the previous
/// handler back at the end.
class AnswerEveryDialog {
public:
    AnswerEveryDialog()
        : m_previous(kit::Dialogs::setHandler([](const kit::DialogRequest& request, QDialog*) {
              kit::DialogAnswer answer;
              answer.result = request.buttons == kit::MsgButtons::Ok ? kit::MsgResult::Ok : kit::MsgResult::No;
              return answer;
          }))
    {
    }
    ~AnswerEveryDialog() { kit::Dialogs::setHandler(m_previous); }
    AnswerEveryDialog(const AnswerEveryDialog&) = delete;
    AnswerEveryDialog& operator=(const AnswerEveryDialog&) = delete;

private:
    kit::Dialogs::Handler m_previous;
};

inline QByteArray readDeckBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// A companion file with every option at its default, composed once (composing it is slow).
inline QByteArray defaultCompanionBytes()
{
    static const QByteArray bytes = [] {
        const QString kept = DeckSettingsPath;
        DeckSettingsPath = QString();
        const QByteArray b = NewCompanionFile(false).toBytes();
        DeckSettingsPath = kept;
        return b;
    }();
    return bytes;
}

/// Opens the deck at path as the program does (beside a companion file with the default options)
/// and gives every cell's text, pair by pair, with the introduction sound last; false when the
/// load refused the deck.
inline bool loadPlainDeck(const QString& path, QStringList& cells)
{
    cells.clear();
    DeckPath = path;
    FileKind = fkSource;
    DeckSettingsPath = CompanionPathFor(path);
    StatsFilePath = DeckSettingsPath;
    ReadOnlyDeck = 0;
    {
        QFile companion(DeckSettingsPath);
        if (!companion.open(QIODevice::WriteOnly))
            return false;
        companion.write(defaultCompanionBytes());
    }
    LoadStatus = lsOK;
    if (!LoadQZSFile() || !DeckTable)
        return false;
    for (int n = 1; n <= PairCount; ++n) {
        for (int c = 0; c < DeckColumnCount; ++c)
            cells.append(DeckTable->cell(n - 1, c).content.plainText());
    }
    cells.append(IntroAudio);
    return true;
}

inline void closePlainDeck()
{
    FreePairData();
    ClearDeckDocuments();
}

/// A plain-text deck of any bytes loads or is refused, never crashes; what loads and can be saved
/// is saved, and that file loads with every cell as the first load had it and saves to the same
/// bytes again (a save without edits leaves our own files unchanged).
inline QString checkPlainSource(const QByteArray& bytes, const QString& folder)
{
    AnswerEveryDialog answers;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    ResetProgramState();
    AppHooks = AppHooksSet{};
    Today = 20261212;
    SharedFilesDir = folder + QStringLiteral("/shared");
    ProgramSettingsPath = folder + QStringLiteral("/QUIZMARK.INI");
    const QString deck = folder + QStringLiteral("/deck.qzs");
    {
        QFile f(deck);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QStringLiteral("cannot write the input");
    }
    QStringList first;
    const bool loaded = loadPlainDeck(deck, first);
    if (!loaded) {
        closePlainDeck();
        return QString();
    }
    const QString why = LoadingDeck ? QStringLiteral("the load left LoadingDeck set") : QString();
    if (!why.isEmpty()) {
        closePlainDeck();
        return why;
    }
    // A deck cut at 5000 pairs, or with a pair too long for a line, is refused by the save.
    DeckModified = true;
    const bool saved = SaveQZSFile(false);
    closePlainDeck();
    if (!saved)
        return QString();
    const QByteArray written = readDeckBytes(deck);

    QStringList second;
    if (!loadPlainDeck(deck, second)) {
        closePlainDeck();
        return QStringLiteral("the saved deck does not load");
    }
    if (second.size() != first.size()) {
        closePlainDeck();
        return QStringLiteral("the saved deck has %1 cells instead of %2").arg(second.size()).arg(first.size());
    }
    for (qsizetype i = 0; i < first.size(); ++i) {
        if (first[i] != second[i]) {
            closePlainDeck();
            return QStringLiteral("pair %1 cell %2 reads \"%3\" after the save instead of \"%4\"")
                .arg(i / DeckColumnCount + 1)
                .arg(i % DeckColumnCount)
                .arg(second[i].left(200), first[i].left(200));
        }
    }
    DeckModified = true;
    const bool savedAgain = SaveQZSFile(false);
    closePlainDeck();
    if (!savedAgain)
        return QStringLiteral("the saved deck cannot be saved again");
    if (readDeckBytes(deck) != written)
        return QStringLiteral("a second save without edits changed the file");
    return QString();
}

/// A native rich-text document of any bytes reads or is refused with a reason, never crashes; what
/// reads is written, and that reads as the same document and writes to the same bytes.
inline QString checkNativeDocument(const QByteArray& bytes)
{
    QString error;
    const auto doc = kit::RichDocument::fromNative(bytes, &error);
    if (!doc)
        return error.isEmpty() ? QStringLiteral("refused without a reason") : QString();
    const QByteArray written = doc->toNative();
    const auto again = kit::RichDocument::fromNative(written, &error);
    if (!again)
        return QStringLiteral("our own output does not read: ") + error;
    if (!(again->styles == doc->styles))
        return QStringLiteral("the styles changed on the way through the file");
    if (!(again->content == doc->content))
        return QStringLiteral("the content changed on the way through the file");
    if (again->toNative() != written)
        return QStringLiteral("a second write gave other bytes");
    return QString();
}

} // namespace qm::fuzz
