#pragma once

// What the companion-file and archive fuzz targets check on every input. The normal test suite runs
// the same checks over the fuzz corpora, so an input the fuzzer kept stays covered by every build.
// Each check returns an empty string when the input was read (or refused) soundly, else what went
// wrong; the fuzz target aborts on it, the test fails on it.

#include "core/AppHooks.h"
#include "core/CompiledArchive.h"
#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/Globals.h"
#include "core/PairStats.h"
#include "core/Settings.h"
#include "core/TestAnswers.h"
#include "core/TestResults.h"
#include "kit/base/BackgroundRemover.h"
#include "kit/base/Clock.h"
#include "kit/base/Dialogs.h"
#include "kit/base/IniFile.h"
#include "kit/base/ZipArchive.h"
#include "tests/HostileZip.h"

#include <QDir>
#include <QtEndian>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace qm::fuzz {

/// Unpacking is tried only for archives whose members claim at most this much in all, so a run
/// never writes more than a few megabytes; larger claims are still listed and summed.
inline constexpr qint64 kUnpackCap = 4 * 1024 * 1024;

/// Answers every dialog at once (OK, or No to a question) while a check runs; gives the previous
/// handler back at the end.
class QuietDialogs {
public:
    QuietDialogs()
        : m_previous(kit::Dialogs::setHandler([](const kit::DialogRequest& request, QDialog*) {
              kit::DialogAnswer answer;
              answer.result = request.buttons == kit::MsgButtons::Ok ? kit::MsgResult::Ok : kit::MsgResult::No;
              return answer;
          }))
    {
    }
    ~QuietDialogs() { kit::Dialogs::setHandler(m_previous); }
    QuietDialogs(const QuietDialogs&) = delete;
    QuietDialogs& operator=(const QuietDialogs&) = delete;

private:
    kit::Dialogs::Handler m_previous;
};

/// A fresh program state whose every folder lies inside folder; the files there stay.
inline void resetStateInto(const QString& folder)
{
    ResetProgramState();
    AppHooks = AppHooksSet{};
    SharedFilesDir = folder + QStringLiteral("/shared");
    AppDataDir = folder + QStringLiteral("/appdata");
    QDir().mkpath(AppDataDir);
    ProgramSettingsPath = AppDataDir + QStringLiteral("/QUIZMARK.INI");
    ResetSettingsCache();
    Today = 20240615;
}

/// A fresh program state in an empty folder.
inline void resetInto(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    resetStateInto(folder);
}

inline bool writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// The options as a companion file holds them after a write: every key's text.
inline QStringList writtenOptions(const QString& path)
{
    const kit::IniFile ini(path);
    QStringList values;
    for (const QString& key : DeckOptionKeys())
        values.append(key + QLatin1Char('=') + ini.readString(SettingsSection, key));
    return values;
}

/// What is wrong with the progress of a pair as it was read, if anything.
inline QString pairStatsProblem()
{
    for (int n = 1; n <= PairCount; ++n) {
        if (PairLeitnerBox[n] < 1 || PairLeitnerBox[n] > 9)
            return QStringLiteral("pair %1 has Leitner box %2").arg(n).arg(PairLeitnerBox[n]);
        if (PairCorrectToday[n] < 0 || PairIncorrectToday[n] < 0 || PairCorrectTotal[n] < 0 ||
            PairIncorrectTotal[n] < 0 || PairLearnedDays[n] < 0)
            return QStringLiteral("pair %1 has a negative counter").arg(n);
        if (PairPassState[n] < 0 || PairPassState[n] > psRight)
            return QStringLiteral("pair %1 has pass state %2").arg(n).arg(PairPassState[n]);
    }
    return QString();
}

/// After an open through the deck load: the load ended, and what it loaded is within its rules.
inline QString loadedDeckProblem(bool loaded)
{
    if (LoadingDeck)
        return QStringLiteral("the load left LoadingDeck set");
    if (!loaded)
        return QString();
    if (!DeckTable)
        return QStringLiteral("a deck loaded without its table");
    if (PairCount < 0 || PairCount > 5000)
        return QStringLiteral("a deck loaded with %1 pairs").arg(PairCount);
    return pairStatsProblem();
}

inline void closeLoadedDeck()
{
    FreePairData();
    ClearDeckDocuments();
}

/// The five-pair deck that the companion file of any bytes is opened beside.
inline QByteArray companionDeck()
{
    QByteArray deck = "[Quizmark]\r\nIntroAudio=\r\nSourceEscapes=2\r\n";
    for (int n = 1; n <= 5; ++n)
        deck += "Q" + QByteArray::number(n) + "=<NAM>Set " + QByteArray::number(n % 2) + "%Question " +
                QByteArray::number(n) + "\r\nA" + QByteArray::number(n) + "=Answer\r\n";
    return deck;
}

/// The deck opened as the program opens it, with the companion file of any bytes beside it: the
/// load reads its progress lines and options (writing the missing ones) and must end with every
/// pair within its read rules.
inline QString checkCompanionThroughLoad(const QByteArray& bytes, const QString& folder)
{
    QuietDialogs quiet;
    resetInto(folder);
    const QString deck = folder + QStringLiteral("/DECK.qzs");
    DeckPath = deck;
    FileKind = fkSource;
    DeckSettingsPath = CompanionPathFor(deck);
    StatsFilePath = DeckSettingsPath;
    if (!writeRaw(deck, companionDeck()) || !writeRaw(DeckSettingsPath, bytes))
        return QStringLiteral("cannot write the input");
    LoadStatus = lsOK;
    const bool loaded = OpenDeckFiles({});
    QString problem = loadedDeckProblem(loaded);
    if (problem.isEmpty() && loaded && PairCount != 5)
        problem = QStringLiteral("the five-pair deck loaded with %1 pairs").arg(PairCount);
    closeLoadedDeck();
    return problem;
}

/// A companion file of a five-pair deck: its progress lines and options are read as a load reads
/// them. Every field must come out within its read rules, and the options, once written, must read
/// back to what was written.
inline QString checkCompanion(const QByteArray& bytes, const QString& folder)
{
    QuietDialogs quiet;
    resetInto(folder);
    const QString path = folder + QStringLiteral("/DECK.qzd");
    if (!writeRaw(path, bytes))
        return QStringLiteral("cannot write the input");
    DeckSettingsPath = path;
    StatsFilePath = path;
    PairCount = 5;
    AllocatePairArrays(PairCount);
    QString problem;
    {
        kit::IniFile stats(path);
        FillPairStatsLines(stats.lines());
        LoadPairStatistics(stats, stats);
        problem = pairStatsProblem();
        ValidateCaller = ValidateFromFile;
        ReadFileOptions(stats);
    }
    if (problem.isEmpty()) {
        // What the program writes it must read back unchanged.
        WriteFileOptions(false);
        const QStringList first = writtenOptions(path);
        ValidateCaller = ValidateFromFile;
        ReadFileOptions();
        WriteFileOptions(false);
        const QStringList second = writtenOptions(path);
        for (qsizetype i = 0; i < first.size() && problem.isEmpty(); ++i) {
            if (first[i] != second.value(i))
                problem = QStringLiteral("option written as \"%1\" reads back as \"%2\"").arg(first[i], second.value(i));
        }
    }
    FreePairArrays();
    if (problem.isEmpty())
        problem = checkCompanionThroughLoad(bytes, folder);
    return problem;
}

/// Every file below folder, with its size.
inline qint64 filesBelow(const QString& folder, QStringList* names)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        names->append(path);
        total += QFileInfo(path).size();
    }
    return total;
}

/// The archive at archivePath opened again as the program opens a compiled file the first time:
/// unpacked by the deck load, whose options come from the archive's options member or test
/// settings, and loaded. Nothing lands outside the work folder but the companion file.
inline QString checkArchiveThroughLoad(const QString& archivePath, const QString& folder, bool* opened)
{
    const QString companion = DeckSettingsPath;
    const AppHooksSet hooks = AppHooks;
    resetStateInto(folder);
    AppHooks = hooks;
    QFile::remove(companion);
    DeckSettingsPath = companion;
    DeckPath = archivePath;
    FileKind = archivePath.endsWith(QLatin1String(".QZT")) ? fkTest : fkStudy;
    StatsFilePath = DeckSettingsPath;
    LoadStatus = lsOK;
    const bool loaded = OpenDeckFiles({});
    if (opened)
        *opened = loaded;
    QString problem = loadedDeckProblem(loaded);
    if (problem.isEmpty() && loaded && !DeckPath.startsWith(WorkFolder + QLatin1Char('/')))
        problem = QStringLiteral("the loaded source %1 lies outside the work folder").arg(DeckPath);
    if (problem.isEmpty()) {
        // A work folder an earlier open left is removed on a thread of its own: it is gone first.
        kit::BackgroundRemover::waitUntilIdle();
        QStringList everything;
        filesBelow(folder, &everything);
        for (const QString& path : std::as_const(everything)) {
            if (path != archivePath && path != DeckSettingsPath && path != ProgramSettingsPath &&
                !path.startsWith(WorkFolderRoot() + QLatin1Char('/'))) {
                problem = QStringLiteral("the load of the archive wrote %1").arg(path);
                break;
            }
        }
    }
    closeLoadedDeck();
    RemoveUnpackedArchive();
    return problem;
}

/// An archive opened as the program opens a compiled study or test file (named after the first
/// source member it holds, so the deep paths are reached): it is refused with a message or
/// unpacked; nothing lands outside the work folder, no more is written than the members claim, and
/// a refusal leaves the work folder empty.
/// anySize: open it whatever its members claim in sum (the input then holds little real data, so
/// an open that goes ahead writes little).
inline QString checkArchive(const QByteArray& bytes, const QString& folder, bool* opened = nullptr,
                            bool anySize = false)
{
    if (opened)
        *opened = false;
    QuietDialogs quiet;
    resetInto(folder);
    const QString probe = folder + QStringLiteral("/probe.zip");
    if (!writeRaw(probe, bytes))
        return QStringLiteral("cannot write the input");
    QString error;
    kit::ZipArchive::Result why = kit::ZipArchive::Result::Ok;
    // Listed as the open lists it: an archive past the member limit is refused from its end
    // record, before libzip spends seconds on a directory of hundreds of thousands of members.
    const auto members = kit::ZipArchive::list(probe, &error, &why, MaxArchiveMembers);
    QString stem = QStringLiteral("FUZZ");
    QString suffix = QStringLiteral(".QZZ");
    std::optional<qint64> total;
    if (members) {
        total = kit::ZipArchive::totalSize(*members);
        for (const kit::ZipArchive::Member& m : *members) {
            const QString name = QFileInfo(m.name).fileName().toUpper();
            if ((name.endsWith(QLatin1String(".QZS")) || name.endsWith(QLatin1String(".QZU"))) && name.size() > 4 &&
                stem == QLatin1String("FUZZ"))
                stem = QFileInfo(m.name).completeBaseName();
            if (name.endsWith(QLatin1String(".CFG")))
                suffix = QStringLiteral(".QZT");
        }
        if (!total)
            return QString();  // refused by the open as damaged; nothing more to try
    } else if (error.isEmpty()) {
        return QStringLiteral("an archive was refused without a reason");
    }
    if (total && *total > kUnpackCap && !anySize)
        return QString();
    const QString archive = folder + QLatin1Char('/') + stem + suffix;
    if (!QFile::rename(probe, archive))
        return QStringLiteral("cannot name the input %1").arg(archive);
    DeckPath = archive;
    FileKind = suffix == QLatin1String(".QZT") ? fkTest : fkStudy;
    DeckSettingsPath = folder + QLatin1Char('/') + stem + QStringLiteral(".qzd");
    StatsFilePath = DeckSettingsPath;
    AppHooks.askPassword = [](const QString&, const QString&) -> std::optional<QString> {
        return QStringLiteral("fuzz");
    };
    AppHooks.askStudentIdentity = [] {
        StudentID = QStringLiteral("AB12");
        StudentName = QStringLiteral("Fuzz");
    };
    const bool unpacked = OpenCompiledQZSFile();
    if (opened)
        *opened = unpacked;
    const QString work = WorkFolderRoot();
    QStringList written;
    const qint64 unpackedBytes = filesBelow(work, &written);
    QString problem;
    if (unpacked && !QFileInfo(DeckPath).isFile())
        problem = QStringLiteral("opened, but the source %1 is not there").arg(DeckPath);
    else if (unpacked && !DeckPath.startsWith(WorkFolder + QLatin1Char('/')))
        problem = QStringLiteral("the source %1 lies outside the work folder").arg(DeckPath);
    else if (!unpacked && !written.isEmpty())
        problem = QStringLiteral("a refused archive left %1").arg(written.first());
    else if (unpacked && why == kit::ZipArchive::Result::TooLarge)
        problem = QStringLiteral("an archive past the member limit was unpacked: %1").arg(error);
    else if (total && unpackedBytes > *total)
        problem = QStringLiteral("%1 bytes unpacked from members claiming %2").arg(unpackedBytes).arg(*total);
    if (problem.isEmpty()) {
        // A work folder an earlier open left is removed on a thread of its own: it is gone first.
        kit::BackgroundRemover::waitUntilIdle();
        QStringList everything;
        filesBelow(folder, &everything);
        for (const QString& path : everything) {
            const bool allowed = path == archive || path == DeckSettingsPath || path == ProgramSettingsPath ||
                                 path.startsWith(work + QLatin1Char('/'));
            if (!allowed) {
                problem = QStringLiteral("the archive wrote %1").arg(path);
                break;
            }
        }
    }
    RemoveUnpackedArchive();
    if (problem.isEmpty() && unpacked)
        problem = checkArchiveThroughLoad(archive, folder, opened);
    return problem;
}

/// An existing result file that a finished test adds its answers to: the answers go in as a member
/// (the plain one or the rich one, by the input's length) and every member it held reads as before;
/// a file that is no result archive of this program is refused with a reason and left as it was.
inline QString checkResultArchive(const QByteArray& bytes, const QString& folder, bool* added = nullptr)
{
    QuietDialogs quiet;
    resetInto(folder);
    kit::Clock::setForTests(QDateTime(QDate(2026, 12, 12), QTime(9, 5)));
    DeckSettingsPath = folder + QStringLiteral("/TEST.qzd");
    StudentID = QStringLiteral("AB12");
    StudentName = QStringLiteral("Student, Fuzz");
    TestName = QStringLiteral("Fuzz Test");
    QFontName = QStringLiteral("Arial");
    AFontName = QStringLiteral("Tahoma");
    OldStyleQZR = bytes.size() % 2 == 0 ? 1 : 0;
    DefaultBiDirQ = bytes.size() % 3 == 0 ? 1 : 0;
    const QString path = folder + QStringLiteral("/AB12.QZR");
    if (!writeRaw(path, bytes))
        return QStringLiteral("cannot write the input");
    const QString password = CurrentArchivePassword();
    QMap<QString, QByteArray> earlier;
    if (const auto members = kit::ZipArchive::list(path)) {
        for (const kit::ZipArchive::Member& member : *members) {
            QByteArray data;
            if (member.size <= kUnpackCap &&
                kit::ZipArchive::read(path, member.name, password, &data) == kit::ZipArchive::Result::Ok)
                earlier.insert(member.name, data);
        }
    }
    PairCount = 2;
    ClearDeckDocuments();
    TestAnswerTable = WorkDocument.appendTable(PairCount + 1, 9);
    CreateTestAnswers();
    for (int n = 1; n <= PairCount; ++n) {
        TTestAnswerRec& answer = TestAnswers[size_t(n)];
        *answer.QuestionData = kit::RichContent::fromPlainText(QStringLiteral("Question\nline %1").arg(n));
        *answer.GivenAnswerData = kit::RichContent::fromPlainText(QStringLiteral("Given"));
        *answer.CorrectAnswerData = kit::RichContent::fromPlainText(QStringLiteral("Right"));
        answer.Mark = n % 3;
    }
    const QString memberName = OldStyleQZR == 1 ? QStringLiteral("RESULT.QZR") : QStringLiteral("RESULTU.QZR");
    const QByteArray member = OldStyleQZR == 1 ? BuildPlainTestResult() : BuildRichTestResult();
    QString error;
    const bool written = WriteTestResultFile(&error);
    if (added)
        *added = written;
    QString problem;
    QFile file(path);
    const QByteArray after = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (!written) {
        if (error.isEmpty())
            problem = QStringLiteral("a result file was refused without a reason");
        else if (after != bytes)
            problem = QStringLiteral("a refused result file was changed");
    } else {
        QByteArray data;
        if (kit::ZipArchive::read(path, memberName, password, &data) != kit::ZipArchive::Result::Ok || data != member)
            problem = QStringLiteral("the answers do not read back from the result file");
        for (auto it = earlier.cbegin(); it != earlier.cend() && problem.isEmpty(); ++it) {
            if (it.key().compare(memberName, Qt::CaseInsensitive) == 0)
                continue;
            if (kit::ZipArchive::read(path, it.key(), password, &data) != kit::ZipArchive::Result::Ok ||
                data != it.value())
                problem = QStringLiteral("the earlier member %1 changed").arg(it.key());
        }
    }
    QStringList everything;
    filesBelow(folder, &everything);
    for (const QString& left : std::as_const(everything)) {
        if (problem.isEmpty() && left != path)
            problem = QStringLiteral("writing the result left %1").arg(left);
    }
    FreeTestAnswers();
    ClearDeckDocuments();
    kit::Clock::setForTests(QDateTime());
    return problem;
}

/// The start of an input that describes an archive too large for an input (expandManyMembers).
inline const QByteArray kManyMagic("QMMANY");

/// "QMMANY", a count word, two claim words, then the deck's bytes: an archive of a deck and side
/// members of every kind. An odd count word gives a count past the member limit (refused before a
/// byte is written), an even one a small count (unpacked); the claims go to the first two side
/// members, whose data is empty, so that a claim past their kind's limit must be refused before the
/// unpack and one within it is found short by the unpack. Empty when the input is too short.
inline QByteArray expandManyMembers(const QByteArray& input)
{
    const qsizetype head = kManyMagic.size();
    if (!input.startsWith(kManyMagic) || input.size() < head + 12)
        return QByteArray();
    const auto word = [&](qsizetype at) { return qFromLittleEndian<quint32>(input.constData() + head + at); };
    const quint32 countWord = word(0);
    const qint64 count = (countWord & 1) ? MaxArchiveMembers + 1 + qint64((countWord >> 1) % 30000)
                                         : qint64((countWord >> 1) % 257);
    const quint32 claims[2] = {word(4), word(8)};
    static const char* const kinds[] = {".RTF", ".JPG", ".WAV", ".GIF", ".QZG", ".MP3"};
    QList<test::CraftedMember> members;
    members.reserve(count + 1);
    members.append(test::CraftedMember{"FUZZ.QZS", input.mid(head + 12)});
    for (qint64 n = 1; n <= count; ++n) {
        test::CraftedMember m{"FUZZ" + QByteArray(n % 2 ? "Q" : "A") + QByteArray::number(n) + kinds[n % 6],
                              QByteArray()};
        if (n <= 2 && claims[n - 1] != 0)
            m.claimedSize = m.claimedCompressed = claims[n - 1];
        members.append(m);
    }
    return test::craftZip(members);
}

/// An input of the archive target: a "QMMANY" description is built and opened as a compiled
/// archive whatever its members claim (its real data is small); any other input is opened as one
/// and then added to as an existing result file.
inline QString checkArchiveInput(const QByteArray& bytes, const QString& folder, const QString& resultFolder,
                                 bool* opened = nullptr)
{
    if (bytes.startsWith(kManyMagic)) {
        const QByteArray built = expandManyMembers(bytes);
        if (opened)
            *opened = false;
        return built.isEmpty() ? QString() : checkArchive(built, folder, opened, true);
    }
    QString problem = checkArchive(bytes, folder, opened);
    if (problem.isEmpty())
        problem = checkResultArchive(bytes, resultFolder);
    return problem;
}

} // namespace qm::fuzz
