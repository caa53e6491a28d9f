// qmdump DECK: loads a deck the way opening it does (companion file beside it, or below
// "QMStats" for a deck that cannot be written; default options written when it has none) and
// prints one line of JSON: the pairs' 28 cells as plain text, the options as stored in the
// companion file and the progress lines. Exit status 1, with the reason on stderr, when the load fails;
// the companion file is then left as it was found. What an archive unpacked is removed at exit.

#include "core/CompiledArchive.h"
#include "core/DeckDocument.h"
#include "core/DeckFileSet.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/BackgroundRemover.h"
#include "kit/base/Paths.h"
#include "kit/base/Dialogs.h"
#include "kit/base/Folders.h"
#include "kit/base/LargePages.h"
#include "kit/base/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "tools/JsonText.h"

#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <new>

using namespace qm;

namespace {

int fail(const QString& why)
{
    std::fprintf(stderr, "qmdump: %s\n", qPrintable(why));
    return 1;
}

int fileKindOf(const QString& path)
{
    const QChar last = path.isEmpty() ? QChar() : path.back().toLower();
    if (last == QLatin1Char('t'))
        return fkTest;
    if (last == QLatin1Char('z'))
        return fkStudy;
    return fkSource;
}

int dump(const QStringList& args);

} // namespace

int main(int argc, char** argv)
{
    qm::kit::UseLargePagesForHeap();
    // A file-size limit must fail the write with a reason, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qmdump"));
    try {
        return dump(QCoreApplication::arguments());
    } catch (const std::bad_alloc&) {
        // Whatever the deck claimed, a failed allocation is a damaged file, never a crash.
        return fail(QStringLiteral("the deck is damaged (it claims more memory than the computer has)"));
    }
}

namespace {

int dump(const QStringList& args)
{
    if (args.size() != 2)
        return fail(QStringLiteral("usage: qmdump DECK"));

    // Every message goes to stderr; questions are answered No, so nothing is changed on request.
    kit::Dialogs::setHandler([](const kit::DialogRequest& request, QDialog*) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(request.caption), qPrintable(request.text));
        kit::DialogAnswer answer;
        answer.result = request.buttons == kit::MsgButtons::Ok ? kit::MsgResult::Ok : kit::MsgResult::No;
        return answer;
    });

    // The options writer also writes a few program settings: keep them out of the user's file.
    QTemporaryDir settingsDir;
    ProgramSettingsPath = settingsDir.filePath(QStringLiteral("QUIZMARK.INI"));
    SharedFilesDir = kit::Folders::sharedFiles();
    Today = TodayNumber();

    const QString deck = QFileInfo(args[1]).absoluteFilePath();
    if (!QFileInfo::exists(deck))
        return fail(deck + QStringLiteral(" does not exist"));
    DeckPath = deck;
    DeckDir = QFileInfo(deck).absolutePath();
    FileKind = fileKindOf(deck);
    DeckSettingsPath = CompanionPathFor(deck);
    ReadOnlyDeck = IsDeckWritable(deck) ? 0 : 1;
    if (ReadOnlyDeck == 1) {
        const QString moved = QMStatsPathFor(deck, DeckSettingsPath);
        QDir().mkpath(QFileInfo(moved).absolutePath());
        if (!QFileInfo::exists(moved))
            if (const auto original = kit::Paths::readRegular(DeckSettingsPath, kit::FileLimits::Settings))
                kit::AtomicFile::write(moved, *original);
        DeckSettingsPath = moved;
    }
    StatsFilePath = DeckSettingsPath;
    TestStatsFileNew = FileKind == fkTest && !QFileInfo::exists(DeckSettingsPath);

    // However the dump ends, nothing unpacked stays in the work folder; a failed load leaves the
    // companion file as it was.
    struct Unpacked {
        // A tool ends at once: the unpacked files go before it does, not on the remover's thread.
        ~Unpacked()
        {
            RemoveUnpackedArchive();
            kit::BackgroundRemover::waitUntilIdle();
        }
    } unpacked;
    const CompanionSnapshot companionFound(DeckSettingsPath);
    const auto failLoad = [&companionFound](const QString& why) {
        companionFound.restore();
        return fail(why);
    };

    // The program's own open, step by step: default options into a companion that has none, a
    // study archive's options member in their place, the companion read once.
    QString writeError;
    LoadStatus = lsOK;
    const bool loaded = OpenDeckFiles([&writeError](const QString& path, const QString& error) {
        writeError = QStringLiteral("cannot write ") + path + QStringLiteral(": ") + error;
    });
    if (!writeError.isEmpty())
        return failLoad(writeError);
    if (!loaded)
        return failLoad(QStringLiteral("cannot load ") + deck);
    if (LoadStatus == lsBadOptions)
        return failLoad(DeckSettingsPath + QStringLiteral(" holds invalid options"));

    // Written straight into one buffer, keys in a fixed order; the options sorted by key.
    QByteArray json;
    json.reserve(qsizetype(PairCount) * 512 + 4096);
    json += "{\"pairCount\":" + QByteArray::number(PairCount) + ",\"pairs\":[";
    std::array<QString, DeckColumnCount> cells;
    for (int n = 1; n <= PairCount; ++n) {
        if (n > 1)
            json += ',';
        json += "{\"n\":" + QByteArray::number(n) + ",\"cells\":[";
        // A row's cells, most of them empty, written in one go.
        qsizetype room = 0;
        for (int c = 0; c < DeckColumnCount; ++c) {
            cells[c] = DeckTable->cell(n - 1, c).content.plainText();
            room += tools::jsonStringRoom(cells[c].size()) + 1;
        }
        const qsizetype start = json.size();
        json.resize(start + room);
        char* p = json.data() + start;
        for (int c = 0; c < DeckColumnCount; ++c) {
            if (c > 0)
                *p++ = ',';
            p = tools::writeJsonString(p, cells[c]);
        }
        json.truncate(p - json.constData());
        json += "]}";
    }
    json += "],\"options\":{";
    const kit::IniFile companion(DeckSettingsPath);
    QStringList keys = DeckOptionKeys();
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    bool first = true;
    for (const QString& key : keys) {
        if (!companion.hasKey(SettingsSection, key))
            continue;
        if (!first)
            json += ',';
        first = false;
        tools::appendJsonString(json, key);
        json += ':';
        tools::appendJsonString(json, companion.readString(SettingsSection, key));
    }
    json += "},\"progress\":[";
    for (int n = 1; n <= PairCount; ++n) {
        if (n > 1)
            json += ',';
        tools::appendJsonString(json, PairStatsLines[static_cast<size_t>(n - 1)]);
    }
    json += "]}";
    std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
    std::fputc('\n', stdout);
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    // The deck's memory goes back with the process: freeing 140,000 cells one by one at exit cost
    // as much as writing them out. What the dump left on disk goes first.
    RemoveUnpackedArchive();
    kit::BackgroundRemover::waitUntilIdle();
    settingsDir.remove();
    std::_Exit(written ? 0 : 1);
}

} // namespace
