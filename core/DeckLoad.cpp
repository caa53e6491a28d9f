#include "core/DeckFiles.h"
#include "core/DeckWriteGate.h"
#include "core/PairEditJournal.h"

#include "core/CompanionMerge.h"
#include "core/CompiledArchive.h"
#include "core/DeckDiskStamp.h"
#include "core/DeckDocument.h"
#include "core/DeckFileSet.h"
#include "core/DeckStore.h"
#include "core/DeckOptions.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/TestAnswers.h"
#include "core/PairStats.h"
#include "core/PlainSource.h"
#include "core/QZSDataObj.h"
#include "core/TOstring.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/Clock.h"
#include "kit/base/ContentLimits.h"
#include "kit/base/Dialogs.h"
#include "kit/base/Ending.h"
#include "kit/base/Paths.h"
#include "kit/base/RichNativeError.h"
#include "kit/base/TextCodec.h"
#include "kit/base/WaitCursor.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <new>

namespace qm {

using kit::WaitCursor;

namespace {

std::function<bool(const QString&)>& writableOverride()
{
    static std::function<bool(const QString&)> slot;
    return slot;
}

kit::RichTextStyle fontStyle(const QString& name, int size, int style, int color)
{
    kit::RichTextStyle s;
    s.fontFamily = name;
    s.pointSize = size;
    s.bold = style & 1;
    s.italic = style & 2;
    s.underline = style & 4;
    s.strikeOut = style & 8;
    // Colours are stored the Windows way: 0x00BBGGRR.
    s.color = QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    return s;
}

/// Fills a cell of the table a load has just made: its cells start empty, so an empty text leaves
/// the cell (and a row of empty texts, its cells) unmade.
inline void setCell(int row, int column, const QString& text, int style)
{
    if (text.isEmpty())
        return;
    kit::RichContent& cell = DeckTable->cell(row, column).content;
    // Most cells hold one plain line: build that paragraph around the text itself (shared, not
    // copied); 5000 pairs make about 60000 such cells.
    bool oneRun = true;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Nearly every character is printable ASCII or above: one comparison rules it in.
        const bool control = c < 0x20 && (c == u'\n' || c == u'\r' || c == u'\t');
        if (control || char16_t(c - QChar::LineSeparator) <= 1) {  // or ParagraphSeparator, next to it
            oneRun = false;
            break;
        }
    }
    if (oneRun) {
        // Made at their size: appending to (or resizing) an empty list works out a growth step
        // for every cell.
        cell.blocks = QList<kit::RichBlock>(1);
        QList<kit::RichInline>& inlines = cell.blocks.front().inlines;
        inlines = QList<kit::RichInline>(1);
        inlines.front().text = text;
        inlines.front().textStyle = style;
        return;
    }
    // Line breaks of a parsed text are CR LF: the split drops the "\r" of each one and keeps every
    // other "\r" as a character of the text, so that it is written back as it was read.
    cell = kit::RichContent::fromPlainText(text, style);
}

/// The parsed side of pair row + 1 into its row of the table the load has just made.
void fillRowFromParsedSide(int row, bool question)
{
    const TPairSideText& p = ParsedSide;
    if (question) {
        setCell(row, colQCategory, p.Category, 0);
        setCell(row, colQuestion, p.Text, 1);
        setCell(row, colQPicture, p.PictureFile, 0);
        setCell(row, colQMedia, p.MediaFile, 0);
        for (int i = 0; i < 3; ++i)
            setCell(row, colHint1 + i, p.Notes[i], 1);
        for (int i = 0; i < 6; ++i)
            setCell(row, colChoice1 + i, p.Choices[i], 2);
        setCell(row, colFillInKind,
                PairIsMultiFillIn ? QStringLiteral("FCO") : (PairIsFillIn ? QStringLiteral("FIB") : QString()), 0);
    } else {
        setCell(row, colACategory, p.Category, 0);
        setCell(row, colAnswer, p.Text, 2);
        setCell(row, colAPicture, p.PictureFile, 0);
        setCell(row, colAMedia, p.MediaFile, 0);
        for (int i = 0; i < 3; ++i)
            setCell(row, colComment1 + i, p.Notes[i], 2);
        for (int i = 0; i < 6; ++i)
            setCell(row, colFillIn1 + i, p.Choices[i], 2);
        setCell(row, colAnswerCode, p.AnswerCode, 0);
    }
}

void showOversizeWarning(bool rich, int pairs)
{
    TOstring msg(500);
    msg.AddString(QStringLiteral("For performance considerations, Quizmark limits the file size "
                                 "to 5000 Question/Answer Pairs.  "));
    if (rich) {
        // A rich-text deck is not cut: the message says so, and what the limit still means.
        msg.AddString(QStringLiteral("This file holds %1 pairs, more than that limit.  All of them are loaded, "
                                     "but no pair can be added to this file, and studying or editing it may be "
                                     "slow.")
                          .arg(pairs));
    } else {
        msg.AddString(QStringLiteral("This file exceeds that limit - only "
                                     "the first 5000 pairs will be loaded.  DO NOT MAKE ANY EDITS TO THIS "
                                     "FILE WHILE IT IS OPEN - IF YOU DO, THE FILE WILL BE TRUNCATED TO THE "
                                     "FIRST 5000 PAIRS!!!!"));
    }
    kit::Dialogs::message(QStringLiteral("Oversize Source File"), msg.Text(), kit::MsgIcon::Warning);
}

/// A pair over the character limit: the messages, and the raised limit when the user asks for it.
void reportOverLimit(int n, kit::IniFile& companion)
{
    const QString number = QString::number(n);
    if (TwoKLimit == 1 && (DeckLoadReadOnly || CompanionSharedByTwin)) {
        kit::Dialogs::show(QStringLiteral("The Q&&A Pair ") + number +
                           QStringLiteral(" exceeds the currently-set character limit of 2000 characters.  It must "
                                          "be reduced below the 2000 character limit before the file can be opened"));
    } else if (TwoKLimit == 1) {
        const QString question =
            QStringLiteral("Cannot load this file. Q&&A Pair ") + number +
            QStringLiteral(" exceeds the currently-set character limit of 2000 characters.  This Pair was "
                           "probably constructed outside the Quizmark Editor.  Would you like to increase the "
                           "size limit for this file to 4095 characters tor each Q AND A? IMPORTANT WARNING - "
                           "FILES CREATED OR EDITED USING "
                           "THE 4095 CHARACTER LIMIT CANNOT BE OPENED IN VERSIONS OF QUIZMARK AND QUIZMARK TUTOR "
                           "OLDER THAN V6.0!!");
        const kit::MsgResult answer = kit::Dialogs::message(QStringLiteral("Confirm"), question,
                                                            kit::MsgIcon::Question, kit::MsgButtons::YesNo);
        if (answer == kit::MsgResult::Yes) {
            companion.writeString(SettingsSection, QStringLiteral("TwoKLimit"), QStringLiteral("0"));
            QString error;
            if (!companion.save(&error)) {
                kit::Dialogs::message(QStringLiteral("Cannot Save File"),
                                      QStringLiteral("The file ") + companion.path() +
                                          QStringLiteral(" could not be written (") + error +
                                          QStringLiteral("). The character limit was not changed."),
                                      kit::MsgIcon::Error);
                return;
            }
            kit::Dialogs::show(QStringLiteral(
                "The Pair character limit has been increased to 4095 characters per Q AND/OR A.  You may now "
                "reopen this file to see if it will fit within the new limits"));
        } else {
            kit::Dialogs::show(QStringLiteral("The Q&&A Pair ") + number +
                               QStringLiteral(" exceeds the currently-set character "
                                              "limit of 2000 characters.  It must be reduced below "
                                              "the 2000 character limit before the file can be opened"));
        }
    } else {
        kit::Dialogs::show(QStringLiteral("Cannot load this file. Q&&A Pair ") + number +
                           QStringLiteral(" exceeds the maximum total character limit of 8200 characters.  This "
                                          "Pair was "
                                          "probably constructed outside the Quizmark Editor.  It must be reduced "
                                          "below "
                                          "the 8200 character limit before the file can be opened"));
    }
}

void reportCompanionWriteFailure(const QString& path, const QString& error)
{
    kit::Dialogs::message(QStringLiteral("Cannot Save File"),
                          QStringLiteral("The file ") + path + QStringLiteral(" could not be written (") + error +
                              QStringLiteral("). The deck is open, but its new progress lines and options are not "
                                             "on disk yet."),
                          kit::MsgIcon::Error);
}

void reportStampMismatch()
{
    kit::Dialogs::message(
        QStringLiteral("Progress File Mismatch"),
        QStringLiteral("The progress in ") + StatsFilePath + QStringLiteral(" was saved with another version of ") +
            DeckPath +
            QStringLiteral(" than the one on disk: a save was cut short, or one of the two files was replaced. "
                           "Progress is matched to pairs by their position, so where pairs were inserted, deleted "
                           "or moved, the progress of one pair may now show for another. Check the statistics of "
                           "the pairs changed last; the next save makes the two files agree again."),
        kit::MsgIcon::Warning);
}

void showCannotLoad(const QString& why)
{
    kit::Dialogs::message(QStringLiteral("Cannot Load File"), QStringLiteral("The file ") + DeckPath +
                                                                   QStringLiteral(" cannot be loaded: ") + why,
                          kit::MsgIcon::Warning);
}

/// Why a rich-text deck cannot be read, for the user: whether the file is a deck at all, and where
/// a deck broke.
QString RichDeckRefusal(const kit::RichNativeError& why)
{
    using Kind = kit::RichNativeError::Kind;
    switch (why.kind) {
    case Kind::None:
        break;
    case Kind::Foreign:
        if (why.size == 0)
            return QStringLiteral("the file is empty.");
        return QStringLiteral("it is not a rich-text Quizmark deck (.qzu). Its first bytes are not those of a deck "
                              "saved by Quizmark: it may be another kind of file named .qzu, or a deck damaged from "
                              "its start.");
    case Kind::Newer:
        return QStringLiteral("it was saved by a newer version of Quizmark Learner, which this version cannot read.");
    case Kind::Truncated:
        return QStringLiteral("the deck is cut short: the file ends at byte %1, before the deck does. It was "
                              "probably not saved or copied whole.")
            .arg(why.size);
    case Kind::Damaged:
        return QStringLiteral("the deck is damaged at byte %1 of its %2 bytes (%3).")
            .arg(why.offset)
            .arg(why.size)
            .arg(why.detail);
    case Kind::TooLarge:
        return QStringLiteral("the deck is too large for the memory of this computer.");
    case Kind::TooMany:
        return QStringLiteral("the deck is too large to load: %1.").arg(why.detail);
    case Kind::Ended:
        return QStringLiteral("the program is ending.");
    }
    return QStringLiteral("the file is damaged.");
}

bool failLoad(int status)
{
    LoadStatus = status;
    LoadingDeck = false;
    return false;
}

/// The program is ending (a logout, a signal) while a deck loads: the load stops where it is and
/// drops what it built, as a deck that failed to open; nothing of it is written anywhere.
bool endedLoad()
{
    PairTextStore.reset();
    DeckDocument.clear();
    DeckTable = nullptr;
    return failLoad(lsDamaged);
}

/// How often a loop over a file's lines or pairs looks whether the program is ending: often
/// enough to stop within a blink, rarely enough to cost nothing.
constexpr int EndingCheckEvery = 4096;

/// A companion or statistics file that could not be read, named as what it is to the deck.
QString progressFileRefusal(const kit::IniFile& file)
{
    const QString what = QFileInfo(file.path()).absoluteFilePath() == QFileInfo(DeckSettingsPath).absoluteFilePath()
                             ? QStringLiteral("its companion file ")
                             : QStringLiteral("its statistics file ");
    return what + file.readError();
}

/// The key value of the first "key=" line of the source's header (the lines before the first pair).
QString headerKey(QStringView text, const QString& key)
{
    const QString prefix = key + QLatin1Char('=');
    SourceLineReader lines(text);
    for (QStringView line; lines.next(line);) {
        if (IsQuestionLine(line))
            break;
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(prefix, Qt::CaseInsensitive))
            return trimmed.mid(prefix.size()).trimmed().toString();
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (eq > 0 && trimmed.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return trimmed.mid(eq + 1).trimmed().toString();
    }
    return QString();
}

/// The keys of an ini file without its progress block: looking a key up then indexes a hundred
/// lines rather than thousands of progress lines.
kit::IniFile keysOnly(const kit::IniFile& file)
{
    kit::IniFile keys;
    QStringList& lines = keys.mutableLines();
    for (const QString& line : file.lines()) {
        if (line.mid(1, 2) != QStringLiteral("&A"))
            lines.append(line);
    }
    return keys;
}

struct RawPair {
    QString question;
    QString answer;
    bool hasAnswer = false;
};

} // namespace

bool IsDeckWritable(const QString& deckPath)
{
    if (writableOverride())
        return writableOverride()(deckPath);
    const QFileInfo file(deckPath);
    const QFileInfo folder(file.absolutePath());
    return folder.isWritable() && (!file.exists() || file.isWritable());
}

void SetDeckWritableForTests(std::function<bool(const QString&)> decide)
{
    writableOverride() = std::move(decide);
}

QString QMStatsPathFor(const QString& deckPath, const QString& companionPath)
{
    const QFileInfo companion(companionPath);
    const QByteArray folder = QFileInfo(deckPath).absolutePath().toUtf8();
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(8));
    const QString suffix = companion.suffix();
    return SharedFilesDir + QStringLiteral("/QMStats/") + companion.completeBaseName() + QLatin1Char('-') + hash +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

QString CompanionPathFor(const QString& deckPath)
{
    if (deckPath.size() < 2)
        return deckPath;
    const bool upper = deckPath[deckPath.size() - 2].isUpper();
    return deckPath.left(deckPath.size() - 1) + (upper ? QLatin1Char('D') : QLatin1Char('d'));
}

static bool loadQZSFileUnguarded(kit::IniFile&& given);

namespace {

/// A structural edit cut short (a crash, a power cut) left its journal beside the deck: it is
/// finished or undone before anything of the deck is read, and the user is told what was done.
/// Its progress may go only to the files this open computed for the deck.
void recoverPairEdit()
{
    // A deck whose side files are another deck's too (a.qzs beside A.qzs): a journal or leftover
    // beside it may be the twin's, so nothing beside it is finished, undone or removed. It is
    // studied as it is.
    CompanionSharedByTwin = false;
    if (FileKind == fkSource) {
        if (const QStringList twins = DeckTwins(DeckPath); !twins.isEmpty()) {
            // A twin that reads the same companion file (a.qzu beside a.qzs): neither deck may
            // write it, or one deck's progress lands on the other's pairs.
            const QString shared = CompanionSharedWith(DeckPath, twins);
            CompanionSharedByTwin = !shared.isEmpty();
            if (!QuietReopen)
                kit::Dialogs::message(DeckTwinCaption(), DeckTwinOpenText(DeckPath, twins, shared),
                                      kit::MsgIcon::Warning);
            return;
        }
    }
    if (FileKind == fkSource && !DeckLoadReadOnly) {
        const PairEditRecoveryReport report = RecoverPairEdit(DeckPath, {DeckSettingsPath, StatsFilePath});
        if (report.result != PairEditRecovery::NoJournal) {
            const bool done =
                report.result == PairEditRecovery::Finished || report.result == PairEditRecovery::RolledBack;
            kit::Dialogs::message(report.caption, report.text,
                                  done ? kit::MsgIcon::Information : kit::MsgIcon::Warning);
        }
    }
    // Every open, not only one after a crash was noticed: a save cut short leaves its temporary
    // file whatever else it left.
    if (!DeckLoadReadOnly)
        RemoveWriteLeftovers(DeckPath, DeckSettingsPath, StatsFilePath);
}

/// Why the companion or statistics file cannot serve the open, or an empty string. Both are
/// written at every close, and a write never goes through a link: a deck whose progress could not
/// be kept is refused at the open, with the reason, rather than at the close.
QString refusedProgressFile()
{
    for (const QString& path : {DeckSettingsPath, StatsFilePath})
        if (!path.isEmpty() && kit::Paths::isSymLink(path))
            return path + QStringLiteral(" is a symbolic link (the program writes this file and never writes "
                                         "through a link: put the file itself in its place)");
    return QString();
}

} // namespace

bool LoadQZSFile()
{
    recoverPairEdit();
    if (const QString refused = refusedProgressFile(); !refused.isEmpty() && !DeckLoadReadOnly) {
        showCannotLoad(refused);
        return failLoad(lsDamaged);
    }
    return LoadQZSFile(kit::IniFile());
}

bool OpenDeckFiles(const std::function<void(const QString& path, const QString& error)>& writeFailed)
{
    recoverPairEdit();
    if (const QString refused = refusedProgressFile(); !refused.isEmpty()) {
        showCannotLoad(refused);
        return failLoad(lsDamaged);
    }
    kit::IniFile companion(DeckSettingsPath);
    if (!companion.readError().isEmpty()) {
        // Neither written into nor waited on: the open fails as for a damaged file.
        showCannotLoad(progressFileRefusal(companion));
        return failLoad(lsDamaged);
    }
    // Looked up among the keys alone: indexing thousands of progress lines for one key would cost
    // more than the rest of the look.
    if (keysOnly(companion).readInt(SettingsSection, QStringLiteral("NoPriority"), 8) == 8) {
        NewDeckSettings = true;
        IntroAudio.clear();
        if (FileKind != fkTest)
            QOnly = 0;
        const QByteArray asRead = companion.toBytes();
        WriteFileOptionsTo(companion, false);
        QString error;
        if (CompanionSharedByTwin) {
            // Read with the options in memory; the shared file itself is left as it is.
        } else if (!SaveWhileOpening(companion, asRead, &error)) {
            if (writeFailed)
                writeFailed(DeckSettingsPath, error);
            companion = kit::IniFile();  // what is on disk has no options: the load reads it as it is
        }
    }
    return LoadQZSFile(std::move(companion));
}

bool LoadQZSFile(kit::IniFile&& given)
{
    try {
        return loadQZSFileUnguarded(std::move(given));
    } catch (const std::bad_alloc&) {
        // Counts and sizes come from the file: whatever it claimed, a failed allocation is a
        // damaged file, never a crash.
        DeckDocument.clear();
        DeckTable = nullptr;
        RemoveUnpackedArchive();
        showCannotLoad(QStringLiteral("the file is damaged (it claims more memory than the computer has)"));
        return failLoad(lsDamaged);
    }
}

static bool loadQZSFileUnguarded(kit::IniFile&& given)
{
    WaitCursor cursor;
    kit::Ending::letEventsRun();
    TableViewReload = true;
    LoadingDeck = true;

    if (FileKind != fkSource) {
        const bool opened = OpenCompiledQZSFile();
        if (!opened) {
            FileKind = fkSource;
            LoadingDeck = false;
            return false;
        }
        // The teacher's options member has taken the companion's place on disk: the copy read
        // before the unpack (default options, for a first open) is stale, and is read again.
        if (CompanionTakenFromArchive())
            given = kit::IniFile();
    }

    RichTextSource = DeckPath.endsWith(QStringLiteral(".qzu"), Qt::CaseInsensitive);
    RebuildCategoryList = true;
    CreateSideTable();

    // Read-only media: the statistics move below "QMStats", starting from a copy of the deck's own.
    const bool statsExisted = QFileInfo::exists(StatsFilePath);
    if (ReadOnlyDeck == 1 && !DeckLoadReadOnly && !CompanionSharedByTwin) {
        const QString folder = SharedFilesDir + QStringLiteral("/QMStats");
        QDir().mkpath(folder);
        QString moved = StatsFilePath;
        if (QFileInfo(moved).absolutePath() != QFileInfo(folder).absoluteFilePath())
            moved = QMStatsPathFor(DeckPath, StatsFilePath);
        if (statsExisted && !QFileInfo::exists(moved)) {
            if (const auto original = kit::Paths::readRegular(
                    QFileInfo::exists(DeckSettingsPath) ? DeckSettingsPath : StatsFilePath, kit::FileLimits::Settings))
                kit::AtomicFile::write(moved, *original);
        }
        StatsFilePath = moved;
        DeckSettingsPath = StatsFilePath;
    }

    DeckDocument.clear();
    DeckTable = nullptr;
    DeckSourceCut = false;
    DeckFileStamp.clear();
    ForgetDeckOnDisk();

    QString sourceText;
    int questionLines = 0;
    if (RichTextSource) {
        DeckModified = false;
        const kit::Paths::FileRead file = [] {
            const kit::Paths::StopAtTheEnd stop;
            return kit::Paths::read(DeckPath, kit::FileLimits::RichDeck);
        }();
        if (!file && kit::Ending::active())
            return endedLoad();  // the read stopped for the end, as the load would have
        if (!file) {
            showCannotLoad(file.error);
            return failLoad(lsDamaged);
        }
        const QByteArray& bytes = file.bytes;
        NoteDeckOnDisk(DeckPath, bytes, true);
        DeckFileStamp = LoadedDeckDisk.hash;  // the same hash: the deck's bytes are hashed once
        kit::RichNativeError refusal;
        std::optional<kit::RichDocument> doc = kit::ReadRichNative(bytes, &refusal);
        if (!doc && refusal.kind == kit::RichNativeError::Kind::Ended)
            return endedLoad();
        if (!doc) {
            showCannotLoad(RichDeckRefusal(refusal));
            return failLoad(lsDamaged);
        }
        DeckDocument = std::move(*doc);
        DeckTable = DeckDocument.firstTable();
        // Without a table of 28 columns there is no deck to read; every reader of a pair would
        // index cells that do not exist.
        if (!DeckTable || DeckTable->columns < DeckColumnCount) {
            DeckDocument.clear();
            DeckTable = nullptr;
            showCannotLoad(QStringLiteral("the file is damaged (it holds no table of pairs)"));
            return failLoad(lsDamaged);
        }
        PairCount = DeckTable->rows;
    } else {
        const kit::Paths::FileRead file = [] {
            const kit::Paths::StopAtTheEnd stop;
            return kit::Paths::read(DeckPath, kit::FileLimits::PlainDeck);
        }();
        if (!file && kit::Ending::active())
            return endedLoad();  // the read stopped for the end, as the load would have
        if (!file) {
            showCannotLoad(file.error);
            return failLoad(lsDamaged);
        }
        // Nothing past the pairs the load takes is decoded or split.
        const QByteArray& bytes = file.bytes;
        NoteDeckOnDisk(DeckPath, bytes, false);
        const qsizetype used = SourceBytesUpToPair(bytes, MaxPlainPairs, &questionLines);
        // The lines are read one at a time, but each is still looked at: a file of empty lines
        // is no deck, and is refused before it costs the time.
        const qint64 maxLines = kit::ContentLimits::current().plainDeckLines;
        if (qint64(std::count(bytes.constBegin(), bytes.constBegin() + used, '\n')) > maxLines) {
            showCannotLoad(QStringLiteral("it holds more than %1 lines before its %2th pair, more than a deck can")
                               .arg(maxLines)
                               .arg(MaxPlainPairs));
            return failLoad(lsDamaged);
        }
        kit::DecodedText decoded = DecodeSourceBytes(bytes, used);
        DeckSourceEncoding = decoded.encoding;
        sourceText = std::move(decoded.text);
        DeckModified = false;
        PairCount = qMin(questionLines, MaxPlainPairs);
        DeckSourceCut = questionLines > MaxPlainPairs;
        DeckSourceEscapes = headerKey(sourceText, SourceEscapesKey).toInt() >= 2 ? 2 : 1;
        DeckFileStamp = headerKey(sourceText, DeckStampKey);
    }

    // The warning says the file exceeds the limit and is cut; a deck of exactly 5000 pairs does
    // neither, and the largest legal deck should open without a question to click away.
    if (PairCount > MaxPlainPairs || questionLines > MaxPlainPairs)
        showOversizeWarning(RichTextSource, PairCount);

    // The statistics file, read once; a missing one reads as empty (its lines are then created).
    const QString givenPath = given.path().isEmpty() ? QString() : QFileInfo(given.path()).absoluteFilePath();
    auto read = [&](const QString& path, kit::IniFile& into) {
        if (!givenPath.isEmpty() && QFileInfo(path).absoluteFilePath() == givenPath)
            into = std::move(given);
        else
            into.load(path);
    };
    kit::IniFile stats;
    read(StatsFilePath, stats);
    kit::IniFile companionFile;
    const bool sameFile = QFileInfo(StatsFilePath).absoluteFilePath() == QFileInfo(DeckSettingsPath).absoluteFilePath();
    if (!sameFile)
        read(DeckSettingsPath, companionFile);
    kit::IniFile& companion = sameFile ? stats : companionFile;
    // A companion or statistics file that is a pipe or a device was not waited on: the deck is
    // not opened with it.
    for (const kit::IniFile* file : {&stats, &companionFile})
        if (!file->readError().isEmpty()) {
            showCannotLoad(progressFileRefusal(*file));
            return failLoad(lsDamaged);
        }
    const kit::IniFile statsKeys = keysOnly(stats);
    const kit::IniFile companionKeysCopy = sameFile ? kit::IniFile() : keysOnly(companion);
    const kit::IniFile& companionKeys = sameFile ? statsKeys : companionKeysCopy;

    AllocatePairArrays(PairCount);

    // Deck and progress lines are written one after the other: a save cut short between the two
    // leaves progress lines saved with another version of the deck than the one on disk.
    const QString progressStamp = statsKeys.readString(SettingsSection, DeckStampKey);
    if (FileKind == fkSource && !progressStamp.isEmpty() && !DeckFileStamp.isEmpty() && progressStamp != DeckFileStamp)
        reportStampMismatch();

    TwoKLimit = companionKeys.readInt(SettingsSection, QStringLiteral("TwoKLimit"), 0);
    if (ReadOnlyDeck == 1)
        TwoKLimit = 0;

    ParsedSide = TPairSideText{};
    IncludedCategories.clear();

    // The progress block: from the first line whose second and third characters are "&A", one
    // line per pair in order.
    FillPairStatsLines(stats.lines());

    if (RichTextSource) {
        for (int m = 1; m <= PairCount; ++m) {
            if (m % EndingCheckEvery == 0 && kit::Ending::active())
                return endedLoad();
            const QString category = DeckTable->cell(m - 1, colQCategory).content.plainText();
            if (!category.isEmpty())
                PairCategories[m] = category.left(20);
        }
    } else {
        // Each question line starts a pair, whose answer is the next answer line before the next
        // question line; a pair without one gets an empty answer. Nothing shifts onto another
        // pair, and no question line is lost.
        PairTextStore = TwoKLimit == 1 ? std::unique_ptr<TAbstractQZSDataObj>(new TQZSDataObj(PairCapacity))
                                       : std::unique_ptr<TAbstractQZSDataObj>(new TLargeQZSDataObj(PairCapacity));
        const int limit = TwoKLimit == 1 ? PlainPairLimit2K : PlainPairLimit;
        std::vector<RawPair> pairs;
        pairs.reserve(static_cast<size_t>(PairCount));
        SourceLineReader lines(sourceText);
        qint64 lineNumber = 0;
        for (QStringView line; lines.next(line);) {
            if (++lineNumber % EndingCheckEvery == 0 && kit::Ending::active())
                return endedLoad();
            if (IsQuestionLine(line)) {
                if (static_cast<int>(pairs.size()) == PairCount)
                    break;
                pairs.push_back(RawPair{line.toString(), QString(), false});
            } else if (IsAnswerLine(line) && !pairs.empty() && !pairs.back().hasAnswer) {
                pairs.back().answer = line.toString();
                pairs.back().hasAnswer = true;
            }
        }
        for (int m = 1; m <= static_cast<int>(pairs.size()); ++m) {
            const RawPair& pair = pairs[static_cast<size_t>(m - 1)];
            if (pair.question.size() + 4 + pair.answer.size() >= limit) {
                reportOverLimit(m, companion);
                PairTextStore.reset();
                return failLoad(lsInvalidEntries);
            }
            PairTextStore->PutPairText(m - 1, pair.question, pair.answer);
        }

        // The deck table, in the three styles of the deck document.
        RefreshDeckTextStyles();
        DeckTable = DeckDocument.appendTable(PairCount, DeckColumnCount);
        DeckTable->bestWidth = 1000;
        DeckTable->borderWidth = 1;
        DeckTable->cellBorderWidth = 1;
        BeginSideFileSnapshot(QFileInfo(DeckPath).absolutePath());
        for (int n = 1; n <= PairCount; ++n) {
            if (n % 256 == 0 && kit::Ending::active()) {
                EndSideFileSnapshot();
                return endedLoad();
            }
            ParsePairRecord(QStringLiteral("Q"), n);
            fillRowFromParsedSide(n - 1, true);
            PairCategories[n] = ParsedSide.Category.left(20).isEmpty() ? QStringLiteral("0")
                                                                      : ParsedSide.Category.left(20);
            ParsePairRecord(QStringLiteral("A"), n);
            fillRowFromParsedSide(n - 1, false);
        }
        EndSideFileSnapshot();
    }

    // Last day used: the student's file in multi-user mode, else the companion file.
    {
        const kit::IniFile& source = MultiUser == 1 ? statsKeys : companionKeys;
        const int day = kit::IniFile::parseInt(
            source.readString(SettingsSection, QStringLiteral("LastDayUsed"), QStringLiteral("1")).left(10));
        LastDayUsed = (day < 19960801 || day > Today) ? 19960801 : day;
    }

    // The last look before anything is written into the progress file.
    if (kit::Ending::active())
        return endedLoad();

    QString error;
    // "Resume" from the keys already indexed; the default lines go into the statistics file.
    if (!LoadPairStatistics(stats, companionKeys, &error))
        reportCompanionWriteFailure(StatsFilePath, error);

    if (FileKind != fkTest) {
        error.clear();
        if (!ReadFileOptions(companion, &error) && !error.isEmpty())
            reportCompanionWriteFailure(DeckSettingsPath, error);
        if (LoadStatus != lsOK) {
            LoadingDeck = false;
            return true;
        }
    }

    // What the next save compares the files on disk with, to tell another copy's progress and
    // options from this copy's own.
    if (FileKind != fkTest && !DeckLoadReadOnly)
        NoteCompanionLoaded(stats, companion);

    if (RichTextSource)
        IntroAudio = companionKeys.readString(SettingsSection, QStringLiteral("IntroAudio")).left(MaxPathChars);
    else
        IntroAudio = CutSourceText(headerKey(sourceText, QStringLiteral("IntroAudio")), MaxPathChars);

    if (FileKind != fkSource) {
        QFile::remove(DeckPath);
        if (FileKind == fkTest && TestStatsFileNew)
            QFile::remove(DeckSettingsPath);
    }

    if (FileKind == fkTest) {
        QOnly = 1;
        TestStartTime = kit::Clock::now();
        TestClockReset = true;
        TestAnswerTable = WorkDocument.appendTable(PairCount + 1, 9);
        TestAnswerTable->bestWidth = 500;
        TestAnswerTable->borderWidth = 1;
        TestAnswerTable->cellBorderWidth = 1;
        CreateTestAnswers();
    }

    LoadingDeck = false;
    return true;
}

void RefreshDeckTextStyles()
{
    DeckDocument.styles.textStyles = {fontStyle(WFontName, WFontSize, WFontStyle, WFontColor.toInt()),
                                      fontStyle(QFontName, QFontSize, QFontStyle, QFontColor),
                                      fontStyle(AFontName, AFontSize, AFontStyle, AFontColor)};
}

} // namespace qm
