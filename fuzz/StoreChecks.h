#pragma once

// What the companion-file and archive fuzz targets check on every input. The normal test suite runs
// the same checks over the fuzz corpora, so an input the fuzzer kept stays covered by every build.
// Each check returns an empty string when the input was read (or refused) soundly, else what went
// wrong; the fuzz target aborts on it, the test fails on it.

#include "core/AppHooks.h"
#include "core/CompiledArchive.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/Globals.h"
#include "core/PairStats.h"
#include "core/Settings.h"
#include "kit/Dialogs.h"
#include "kit/IniFile.h"
#include "kit/ZipArchive.h"

#include <QDir>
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

/// A fresh program state whose every folder lies inside folder.
inline void resetInto(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    ResetProgramState();
    AppHooks = AppHooksSet{};
    SharedFilesDir = folder + QStringLiteral("/shared");
    AppDataDir = folder + QStringLiteral("/appdata");
    QDir().mkpath(AppDataDir);
    ProgramSettingsPath = AppDataDir + QStringLiteral("/QUIZMARK.INI");
    ResetSettingsCache();
    Today = 20240615;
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
        for (int n = 1; n <= PairCount && problem.isEmpty(); ++n) {
            if (PairLeitnerBox[n] < 1 || PairLeitnerBox[n] > 9)
                problem = QStringLiteral("pair %1 has Leitner box %2").arg(n).arg(PairLeitnerBox[n]);
            else if (PairCorrectToday[n] < 0 || PairIncorrectToday[n] < 0 || PairCorrectTotal[n] < 0 ||
                     PairIncorrectTotal[n] < 0 || PairLearnedDays[n] < 0)
                problem = QStringLiteral("pair %1 has a negative counter").arg(n);
            else if (PairPassState[n] < 0 || PairPassState[n] > 2)
                problem = QStringLiteral("pair %1 has pass state %2").arg(n).arg(PairPassState[n]);
        }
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

/// An archive opened as the program opens a compiled study or test file (named after the first
/// source member it holds, so the deep paths are reached): it is refused with a message or
/// unpacked; nothing lands outside the work folder, no more is written than the members claim, and
/// a refusal leaves the work folder empty.
inline QString checkArchive(const QByteArray& bytes, const QString& folder, bool* opened = nullptr)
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
    const auto members = kit::ZipArchive::list(probe, &error, &why);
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
    if (total && *total > kUnpackCap)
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
    else if (total && unpackedBytes > *total)
        problem = QStringLiteral("%1 bytes unpacked from members claiming %2").arg(unpackedBytes).arg(*total);
    if (problem.isEmpty()) {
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
    return problem;
}

} // namespace qm::fuzz
