// Kills a program doing structural edits (insert, delete, copy, move) at random moments with
// SIGKILL, reopens the deck after each kill and counts what a crash broke:
//   pairedit_crash [--kills N] [--seed S] [--keep DIR]
// With PAIREDIT_NAMED_LOCKS=1 the edit locks are made as on a file system without unnamed files.
// A child ("pairedit_crash --worker DIR SEED") edits a deck of 12 pairs whose pairs each carry a
// picture and a sound naming the pair (the question text is the pair's identifier, which is also
// its progress record's PairID). After each kill the parent opens the deck as the program does
// and counts side files missing or at another pair's number, files under temporary names,
// progress records on the wrong pair, pairs in the deck twice, and failed or complaining loads.
// Exit status 0 when every count is 0.

#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/PairRows.h"
#include "core/Settings.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/DialogScript.h"
#include "kit/base/LockFile.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace qm;

namespace {

constexpr int FirstId = 10000001;  // identifiers are 8 digits, as the program's own

QString deckFile(const QString& dir)
{
    return dir + QStringLiteral("/deck/deck.qzs");
}

void setUp(const QString& dir)
{
    ResetProgramState();
    Today = 20261212;
    ProgramSettingsPath = dir + QStringLiteral("/QUIZMARK.INI");
    ResetSettingsCache();
    SharedFilesDir = dir + QStringLiteral("/shared");
    QDir().mkpath(SharedFilesDir);
}

bool openDeck(const QString& path)
{
    DeckPath = path;
    FileKind = fkSource;
    RichTextSource = false;
    DeckSettingsPath = CompanionPathFor(path);
    StatsFilePath = DeckSettingsPath;
    ReadOnlyDeck = 0;
    LoadStatus = lsOK;
    return OpenDeckFiles() && LoadStatus == lsOK;
}

void closeDeck()
{
    FreePairData();
    ClearDeckDocuments();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool makeDeck(const QString& dir)
{
    QDir().mkpath(dir + QStringLiteral("/deck"));
    QByteArray source = "[Quizmark]\r\nIntroAudio=\r\n";
    for (int n = 1; n <= 12; ++n) {
        const QByteArray id = QByteArray::number(FirstId + n);
        source += "Q" + QByteArray::number(n) + "=" + id + "\r\nA" + QByteArray::number(n) + "=a" + id + "\r\n";
        writeFile(dir + QStringLiteral("/deck/DECKQ%1.JPG").arg(n), id);
        writeFile(dir + QStringLiteral("/deck/DECKA%1.WAV").arg(n), id);
    }
    writeFile(deckFile(dir), source);
    setUp(dir);
    kit::DialogScript script;
    if (!openDeck(deckFile(dir)))
        return false;
    for (int n = 1; n <= PairCount; ++n)
        PairID[size_t(n)] = FirstId + n;
    DeckModified = true;
    kit::IniFile companion = NewCompanionFile(false);
    const bool saved = SaveQZSFile(false, companion);
    closeDeck();
    return saved && script.unexpected().isEmpty();
}

/// The child: structural edits until it is killed, one after another on the deck as each edit
/// left it in memory, as the editor makes them.
int work(const QString& dir, quint32 seed)
{
    setUp(dir);
    QRandomGenerator random(seed);
    kit::DialogScript script;
    if (!openDeck(deckFile(dir)))
        return 2;
    for (;;) {
        const int pairs = PairCount;
        const int op = random.bounded(4);
        const int n = 1 + random.bounded(pairs);
        // As the editor's insert and delete commands: a new pair never takes another's record.
        MovePair = false;
        if (op == 0 && pairs < 20) {
            RunPairEdit(PairEdit::Insert, n, {});
        } else if (op == 1 && pairs > 6) {
            RunPairEdit(PairEdit::Delete, n, {});
        } else {
            // A copy or a move of pair n to a location, numbered as the editor numbers them.
            const bool move = op == 3 || pairs >= 20;
            const int location = 1 + random.bounded(pairs);
            const PairCopyPlan plan = PlanPairCopy(move, CopyDialogAnswer::Other, location, n, pairs);
            if (plan.kind != PairCopyPlan::Copy)
                continue;
            MovePair = move;
            CopySourcePair = plan.source;
            CopyTargetPair = plan.target;
            if (!move && !StoreTransferFiles(n, nullptr))
                return 3;
            RunPairEdit(move ? PairEdit::Move : PairEdit::Copy, 0, {});
            if (!move)
                ClearTransferFiles();
        }
    }
}

bool namedLocks()
{
    return qEnvironmentVariableIntValue("PAIREDIT_NAMED_LOCKS") == 1;
}

struct Counts {
    int strandedFiles = 0;   // files under temporary names, journals, files past the last pair
    int missingFiles = 0;    // a pair's picture or sound gone
    int wrongFiles = 0;      // a side file at a pair that is not its own
    int shiftedProgress = 0; // a pair carrying another pair's progress record
    int duplicatePairs = 0;  // a progress record (pair identifier) on two pairs
    int loadFailures = 0;    // the open failed or complained (a mismatch message)
    int writeLeftovers = 0;  // atomic writes' temporary files found after the kill, which the next
                             // open removes (reported; one the open leaves is a stranded file)
    int emptyLocks = 0;      // where the folder cannot make unnamed files: a kill between making
                             // the edit lock and filling it, which stands EmptyLockSeconds (reported)
    int total() const
    {
        return strandedFiles + missingFiles + wrongFiles + shiftedProgress + duplicatePairs + loadFailures;
    }
};

/// Opens the deck after a kill and counts what is wrong.
Counts check(const QString& dir, bool unnamedFiles, QStringList& notes)
{
    Counts counts;
    setUp(dir);
    const QString folder = dir + QStringLiteral("/deck/");
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (!kit::AtomicFile::temporaryTarget(name).isEmpty()) {
            ++counts.writeLeftovers;
            notes.append(QStringLiteral("write leftover: ") + name);
        }
    kit::DialogScript script;
    // An open that finishes or undoes the killed edit says so; any other message is a fault.
    const auto complaints = [&script] {
        QStringList list = script.unexpected();
        list.removeIf([](const QString& line) {
            return line.startsWith(QStringLiteral("Interrupted Edit Finished:")) ||
                   line.startsWith(QStringLiteral("Interrupted Edit Undone:"));
        });
        return list;
    };
    if (!openDeck(deckFile(dir)) || !complaints().isEmpty()) {
        ++counts.loadFailures;
        notes.append(QStringLiteral("load: ") + complaints().join(QStringLiteral(" / ")));
        closeDeck();
        if (!DeckTable && !QFile::exists(deckFile(dir)))
            return counts;
        if (!openDeck(deckFile(dir)))
            return counts;
    }
    QSet<int> identities;
    for (int r = 0; r < PairCount; ++r)
        identities.insert(DeckTable->cell(r, colQuestion).content.plainText().toInt());
    QHash<int, int> idUse;
    for (int n = 1; n <= PairCount; ++n) {
        const int identity = DeckTable->cell(n - 1, colQuestion).content.plainText().toInt();
        const int id = PairID[size_t(n)];
        ++idUse[id];
        // A copy has a fresh identifier; any other pair's identifier here is a shifted record.
        if (id != identity && identities.contains(id)) {
            ++counts.shiftedProgress;
            notes.append(QStringLiteral("pair %1 (%2) has the progress of %3").arg(n).arg(identity).arg(id));
        }
        for (const QString& kind : {QStringLiteral("Q%1.JPG"), QStringLiteral("A%1.WAV")}) {
            const QString path = folder + QStringLiteral("DECK") + kind.arg(n);
            const bool exists = QFile::exists(path);
            if (identity == 0) {
                if (exists) {
                    ++counts.wrongFiles;
                    notes.append(QStringLiteral("new pair %1 has a file").arg(n));
                }
            } else if (!exists) {
                ++counts.missingFiles;
                notes.append(QStringLiteral("pair %1 (%2) lacks ").arg(n).arg(identity) + kind.arg(n));
            } else if (readFile(path).toInt() != identity) {
                ++counts.wrongFiles;
                notes.append(QStringLiteral("pair %1 (%2) has the file of ").arg(n).arg(identity) +
                             QString::fromLatin1(readFile(path)));
            }
        }
    }
    for (auto it = idUse.cbegin(); it != idUse.cend(); ++it)
        if (it.value() > 1) {
            counts.duplicatePairs += it.value() - 1;
            notes.append(QStringLiteral("identifier %1 on %2 pairs").arg(it.key()).arg(it.value()));
        }
    static const QRegularExpression side(QStringLiteral("^DECK[QA]([0-9]+)\\.(JPG|WAV)$"));
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = side.match(name);
        if (name == QLatin1String("deck.qzs") || name == QLatin1String("deck.qzd") ||
            (m.hasMatch() && m.captured(1).toInt() <= PairCount))
            continue;
        // The open removed every temporary file of an atomic write that the kill cut short.
        const QFileInfo info(folder + name);
        if (!unnamedFiles && name == QLatin1String("deck.qzs.lock") && info.size() == 0 &&
            info.lastModified().secsTo(QDateTime::currentDateTime()) < kit::LockFile::EmptyLockSeconds) {
            ++counts.emptyLocks;
            continue;
        }
        ++counts.strandedFiles;
        notes.append(QStringLiteral("stranded: %1 (%2 bytes, %3 ms old)")
                         .arg(name)
                         .arg(info.size())
                         .arg(info.lastModified().msecsTo(QDateTime::currentDateTime())));
    }
    closeDeck();
    return counts;
}

int run(int kills, quint32 seed, const QString& keep)
{
    QTemporaryDir temporary;
    const QString dir = keep.isEmpty() ? temporary.path() : keep;
    if (!makeDeck(dir)) {
        std::fprintf(stderr, "could not make the deck\n");
        return 2;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        env.insert(QLatin1String(name), dir + QStringLiteral("/home"));
    QDir().mkpath(dir + QStringLiteral("/home"));
    QFile::setPermissions(dir + QStringLiteral("/home"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner);

    // A lock is made whole where the folder can make a file without a name; elsewhere a kill can
    // leave it empty, as the lock's rule allows for.
    const int probe = ::open(QFile::encodeName(dir).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    const bool unnamedFiles = probe >= 0 && !namedLocks();
    if (probe >= 0)
        ::close(probe);

    QRandomGenerator random(seed);
    Counts sum;
    int edited = 0;
    for (int k = 1; k <= kills; ++k) {
        QProcess worker;
        worker.setProcessEnvironment(env);
        worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        worker.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--worker"), dir, QString::number(random.generate())});
        if (!worker.waitForStarted()) {
            std::fprintf(stderr, "could not start the worker\n");
            return 2;
        }
        // A random moment: the worker opens the deck, then edits until it is killed.
        QThread::msleep(30 + random.bounded(400));
        if (worker.state() != QProcess::Running) {
            std::fprintf(stderr, "kill %d: the worker ended by itself (%d)\n", k, worker.exitCode());
            ++sum.loadFailures;
        }
        worker.kill();  // SIGKILL
        worker.waitForFinished();

        QStringList notes;
        const Counts counts = check(dir, unnamedFiles, notes);
        edited += counts.total() == 0 ? 1 : 0;
        sum.strandedFiles += counts.strandedFiles;
        sum.missingFiles += counts.missingFiles;
        sum.wrongFiles += counts.wrongFiles;
        sum.shiftedProgress += counts.shiftedProgress;
        sum.duplicatePairs += counts.duplicatePairs;
        sum.loadFailures += counts.loadFailures;
        sum.writeLeftovers += counts.writeLeftovers;
        sum.emptyLocks += counts.emptyLocks;
        if (!notes.isEmpty())
            std::fprintf(stderr, "kill %d: %s\n", k, qPrintable(notes.join(QStringLiteral("; "))));
    }
    std::printf("kills %d, clean %d: stranded files %d, missing side files %d, side files at a wrong pair %d, "
                "shifted progress %d, duplicate pairs %d, load failures %d; atomic-write leftovers removed by the next open %d",
                kills, edited, sum.strandedFiles, sum.missingFiles, sum.wrongFiles, sum.shiftedProgress,
                sum.duplicatePairs, sum.loadFailures, sum.writeLeftovers);
    if (!unnamedFiles)
        std::printf("; empty edit locks left for their maker %d (this folder makes no unnamed files)", sum.emptyLocks);
    std::printf("\n");
    return sum.total() == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (namedLocks())
        kit::LockFile::setUnnamedFilesForTests(false);
    if (args.size() == 4 && args[1] == QLatin1String("--worker"))
        return work(args[2], args[3].toUInt());
    int kills = 150;
    quint32 seed = 1;
    QString keep;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--kills"))
            kills = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--seed"))
            seed = args[i + 1].toUInt();
        else if (args[i] == QLatin1String("--keep"))
            keep = args[i + 1];
    }
    return run(kills, seed, keep);
}
