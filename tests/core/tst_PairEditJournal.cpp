// The note of an interrupted structural edit is a file beside the deck, and a deck folder may
// come from anyone: opened as the program opens a deck, no note may change anything but the
// deck's own files, hang the open or end the program, and every recovery says what it did.

#include "core/PairEditJournal.h"
#include "core/PairRows.h"

#include "fuzz/JournalChecks.h"
#include "core/DeckTable.h"
#include "kit/base/DialogScript.h"
#include "kit/base/LockFile.h"
#include "tests/TestMain.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace qm;

namespace {

const char* const Tmp1 = "DECK.qm-renumber-7-1.tmp"; // the scene's waiting files: "waiting q4 picture"
const char* const Tmp2 = "DECK.qm-renumber-7-2.tmp"; // and "waiting a5 sound"
const char* const Gone = "DECK.qm-renumber-7-3.tmp"; // a temporary name with no file under it
const char* const Shared = "qm-renumber-7-4.tmp";    // the previous release's name: "an earlier version's waiting file"
const char* const OtherTmp = "OTHER.qm-renumber-3-1.tmp"; // the other deck's: "other deck's waiting picture"

QByteArray b64(const QByteArray& text)
{
    return text.isEmpty() ? QByteArray("-") : text.toBase64();
}

QByteArray state(const QByteArray& deck)
{
    return QByteArray::number(deck.size()) + ' ' + DeckBytesStamp(deck).toLatin1();
}

const QByteArray OtherBytes = "a deck that is not on disk";
const QByteArray ThirdBytes = "another deck that is not on disk";

/// A journal of the second version whose deck line is the deck on disk (the edit went past its
/// point of no return: finished) or whose old line is (undone).
QByteArray journal(bool finish, const QList<QByteArray>& lines, bool end = true)
{
    const QByteArray deck = fuzz::journalSceneDeck();
    QByteArray out = "QuizmarkPairEdit 2\n";
    out += "deck " + state(finish ? deck : OtherBytes) + "\n";
    out += "old " + state(finish ? OtherBytes : deck) + "\n";
    for (const QByteArray& line : lines)
        out += line + "\n";
    if (end)
        out += "end\n";
    return out;
}

QByteArray step(const QByteArray& source, const QByteArray& temporary, const QByteArray& target)
{
    return "step 0 " + b64(source) + ' ' + b64(temporary) + ' ' + b64(target);
}

/// A progress line for path; "%ROOT%" in it stands for the scene's root.
QByteArray progress(const QByteArray& path, const QByteArray& content)
{
    return "progress {" + path + "} " + b64(content);
}

QByteArray manySteps(int count)
{
    QList<QByteArray> lines;
    for (int n = 1; n <= count; ++n)
        lines.append(step("", "DECK.qm-renumber-8-" + QByteArray::number(n) + ".tmp", ""));
    return journal(true, lines);
}

bool makeFifo(const QString& path)
{
    QFile::remove(path);
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool makeLink(const QString& target, const QString& path)
{
    QFile::remove(path);
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
}

} // namespace

class TestPairEditJournal : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void hostileJournals_data();
    void hostileJournals();
    void noEditWhileAJournalIsUnresolved_data();
    void noEditWhileAJournalIsUnresolved();
    void programMadeJournalsChangeNothingElse_data();
    void programMadeJournalsChangeNothingElse();
    void fuzzCorpusChangesNothingElse();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    QString decks() const { return m_root + QStringLiteral("/decks/"); }
    std::unique_ptr<QLockFile> m_held;
    /// Puts the row's special files in place; false (with a skip) where the row cannot run here.
    bool plant(const QString& setup);
    bool plantLockNaming(qint64 pid);
    QString lockPath() const { return PairEditLockPath(decks() + QStringLiteral("deck.qzs")); }
    QString m_workingFolder;
};

void TestPairEditJournal::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->filePath(QStringLiteral("scene"));
    m_workingFolder = QDir::currentPath();
    SetDeckWritableForTests({});
}

void TestPairEditJournal::cleanup()
{
    QDir::setCurrent(m_workingFolder);
    m_held.reset();
    kit::LockFile::setFlockForTests({});
    if (!m_root.isEmpty())
        QFile::setPermissions(decks(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    FreePairData();
    ClearDeckDocuments();
}

bool TestPairEditJournal::plant(const QString& given)
{
    QString setup = given;
    if (setup.endsWith(QLatin1String(", no flock"))) {
        setup.chop(10);
        kit::LockFile::setFlockForTests([](const QString&) { return ENOLCK; });
    }
    const QString journalPath = decks() + QStringLiteral("deck.qzs.journal");
    if (setup == QLatin1String("fifo"))
        return makeFifo(journalPath);
    if (setup == QLatin1String("link to /dev/zero"))
        return makeLink(QStringLiteral("/dev/zero"), journalPath);
    if (setup == QLatin1String("huge")) {
        QFile file(journalPath);
        return file.open(QIODevice::ReadWrite) && file.resize(MaxPairEditJournalBytes() + 1);
    }
    if (setup == QLatin1String("link at a temporary name"))
        return makeLink(m_root + QStringLiteral("/outside/target.txt"), decks() + QLatin1String(Gone));
    if (setup == QLatin1String("read-only folder")) {
        QFile::setPermissions(decks(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (::access(QFile::encodeName(decks()).constData(), W_OK) == 0) {
            QFile::setPermissions(decks(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            return false;  // root writes anywhere
        }
        return true;
    }
    if (setup == QLatin1String("folder lock"))
        return QDir().mkpath(lockPath());
    if (setup == QLatin1String("live lock")) {
        // This test's own process is alive and holds the lock, as a copy editing the deck does.
        m_held = std::make_unique<QLockFile>(lockPath());
        return m_held->tryLock(0);
    }
    if (setup == QLatin1String("FIFO lock"))
        return makeFifo(lockPath());
    if (setup == QLatin1String("link lock"))
        return makeLink(m_root + QStringLiteral("/outside/target.txt"), lockPath());
    if (setup == QLatin1String("dead lock")) {
        // The lock of a process that has ended.
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        if (!ended.waitForStarted())
            return false;
        const qint64 pid = ended.processId();
        ended.waitForFinished();
        return plantLockNaming(pid);
    }
    if (setup == QLatin1String("this process's lock")) {
        // In a PID namespace every run has the same number: a lock a crashed run left names the
        // process that opens the deck now, and nobody holds it.
        return plantLockNaming(QCoreApplication::applicationPid());
    }
    if (setup == QLatin1String("new empty lock") || setup == QLatin1String("old empty lock")) {
        // Qt makes the lock's file before it holds it: an empty one may be another copy's in the
        // making, unless it is older than that takes.
        QFile lock(lockPath());
        if (!lock.open(QIODevice::WriteOnly))
            return false;
        return setup.startsWith(QLatin1String("new")) ||
               lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }
    if (setup == QLatin1String("in the deck's folder"))
        return QDir::setCurrent(decks());
    return true;
}

bool TestPairEditJournal::plantLockNaming(qint64 pid)
{
    // Qt's own lock text (this program, this computer) with the process number changed, held by
    // nobody.
    const QString model = m_dir->filePath(QStringLiteral("model.lock"));
    {
        QLockFile lock(model);
        if (!lock.tryLock(0))
            return false;
        QFile::copy(model, model + QStringLiteral(".copy"));
    }
    QFile copy(model + QStringLiteral(".copy"));
    if (!copy.open(QIODevice::ReadOnly))
        return false;
    QList<QByteArray> lines = copy.readAll().split('\n');
    lines[0] = QByteArray::number(pid);
    return fuzz::writeRaw(lockPath(), lines.join('\n'));
}

void TestPairEditJournal::hostileJournals_data()
{
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("caption");   // the one message the open shows, and "|" words it says
    QTest::addColumn<QString>("expected");  // "name=content" of deck files after, ";"-separated;
                                            // "unchanged": nothing at all changed

    // A note refused whole, and one that was taken but could not be carried out now, share their
    // caption: their words tell them apart.
    const QString refused =
        QStringLiteral("Interrupted Edit Not Finished|is not a note of an interrupted edit that this program wrote");
    const auto stopped = [](const char* why) -> QString {
        return QStringLiteral("Interrupted Edit Not Finished|could not be finished: |") + QLatin1String(why);
    };
    const QString unchanged = QStringLiteral("unchanged");
    const QByteArray deck = fuzz::journalSceneDeck();

    // Paths to write, from the note.
    QTest::newRow("progress to an absolute path outside")
        << journal(true, {progress("%ROOT%/outside/target.txt", "planted")}) << QString() << refused << unchanged;
    QTest::newRow("progress to a relative path outside")
        << journal(true, {progress("../outside/new.txt", "planted")}) << QStringLiteral("in the deck's folder")
        << refused << unchanged;
    QTest::newRow("progress to another deck's companion")
        << journal(true, {progress("%ROOT%/decks/other.qzd", "planted")}) << QString() << refused << unchanged;
    // Files to remove or rename, from the note.
    QTest::newRow("removes another deck") << journal(true, {step("", "other.qzs", "")}) << QString() << refused
                                          << unchanged;
    QTest::newRow("removes the deck itself") << journal(true, {step("", "deck.qzs", "")}) << QString() << refused
                                             << unchanged;
    QTest::newRow("removes the user's backups")
        << journal(true, {step("", "deck.qzs.backup", ""), step("", "deck.qzd.backup", "")}) << QString() << refused
        << unchanged;
    QTest::newRow("puts a waiting file on another deck's name")
        << journal(true, {step("", Tmp1, "other.qzs")}) << QString() << refused << unchanged;
    QTest::newRow("puts a waiting file on another deck's picture")
        << journal(false, {step("OTHERQ1.JPG", Tmp1, "DECKQ4.JPG")}) << QString() << refused << unchanged;
    QTest::newRow("a name with a folder") << journal(true, {step("", Tmp1, "../outside/DECKQ4.JPG")}) << QString()
                                          << refused << unchanged;
    QTest::newRow("an absolute name")
        << journal(true, {"step 0 - " + b64(Tmp1) + " {%ROOT%/outside/DECKQ4.JPG}"}) << QString() << refused
        << unchanged;
    // Links in the folder.
    QTest::newRow("undone onto a link") << journal(false, {step("DECKQ9.JPG", Tmp1, "DECKQ4.JPG")}) << QString()
                                        << refused << unchanged;
    QTest::newRow("finished onto a link") << journal(true, {step("DECKQ4.JPG", Tmp1, "DECKQ9.JPG")}) << QString()
                                          << refused << unchanged;
    // Every file on the way is checked before the first change: a later step's link stops the
    // earlier ones too.
    QTest::newRow("a second step onto a link")
        << journal(true, {step("DECKQ7.JPG", Tmp1, "DECKQ4.JPG"), step("DECKA8.WAV", Tmp2, "DECKQ9.JPG")}) << QString()
        << refused << unchanged;
    QTest::newRow("a link at a temporary name") << journal(true, {step("", Gone, "DECKQ4.JPG")})
                                                << QStringLiteral("link at a temporary name") << refused << unchanged;
    // Notes that must not be read.
    QTest::newRow("a FIFO") << QByteArray() << QStringLiteral("fifo") << refused << unchanged;
    QTest::newRow("a link to /dev/zero") << QByteArray() << QStringLiteral("link to /dev/zero") << refused
                                         << unchanged;
    QTest::newRow("larger than any edit writes") << QByteArray() << QStringLiteral("huge") << refused << unchanged;
    QTest::newRow("more steps than any edit has") << manySteps(6 * 5001 + 7) << QString() << refused << unchanged;
    // Notes of another shape.
    QTest::newRow("cut short (no end)") << journal(true, {step("", Tmp1, "DECKQ4.JPG")}, false) << QString()
                                        << refused << unchanged;
    QTest::newRow("lines after the end") << journal(true, {}) + step("", Tmp1, "DECKQ4.JPG") + "\n" << QString()
                                         << refused << unchanged;
    QTest::newRow("an unknown version")
        << QByteArray("QuizmarkPairEdit 3\ndeck " + state(deck) + "\nend\n") << QString() << refused << unchanged;
    // Temporary names carry the deck's name: another deck's waiting file is never this note's.
    QTest::newRow("another deck's waiting file")
        << journal(false, {step("DECKQ2.JPG", OtherTmp, "")}) << QString() << refused << unchanged;
    QTest::newRow("another deck's waiting file, finished")
        << journal(true, {step("", OtherTmp, "")}) << QString() << refused << unchanged;
    QTest::newRow("a temporary name twice")
        << journal(true, {step("", Tmp1, "DECKQ4.JPG"), step("", Tmp1, "DECKQ5.JPG")}) << QString() << refused
        << unchanged;
    // Sound notes: the recovery is done, says so, and leaves the user's backups alone.
    QTest::newRow("finished, backups kept")
        << journal(true, {step("DECKQ7.JPG", Tmp1, "DECKQ4.JPG"), step("DECKA8.WAV", Tmp2, "")})
        << QString() << QStringLiteral("Interrupted Edit Finished")
        << QStringLiteral("DECKQ4.JPG=waiting q4 picture;deck.qzs.backup=the user's backup of the deck;"
                          "deck.qzd.backup=the user's backup of the companion");
    QTest::newRow("undone, backups kept")
        << journal(false, {step("DECKQ4.JPG", Tmp1, "DECKQ6.JPG"), step("DECKA5.WAV", Tmp2, "")}) << QString()
        << QStringLiteral("Interrupted Edit Undone")
        << QStringLiteral("DECKQ4.JPG=waiting q4 picture;DECKA5.WAV=waiting a5 sound;"
                          "deck.qzs.backup=the user's backup of the deck");
    QTest::newRow("first version, finished")
        << QByteArray("QuizmarkPairEdit 1\ndeck " + state(deck) + "\n" + progress("%ROOT%/decks/deck.qzd", "") +
                      "\nstep 1 " + b64("/tmp/PairTransfer1/TEMPQ.JPG") + " " + b64(Tmp1) + " " + b64("DECKQ4.JPG") +
                      "\nend\n")
        << QString() << QStringLiteral("Interrupted Edit Finished") << QStringLiteral("DECKQ4.JPG=waiting q4 picture");
    // The deck was changed by hand after the crash: nothing takes a number.
    QTest::newRow("neither the old deck nor the new")
        << QByteArray("QuizmarkPairEdit 2\ndeck " + state(OtherBytes) + "\nold " + state(ThirdBytes) + "\n" +
                      step("DECKQ6.JPG", Tmp1, "DECKQ4.JPG") + "\n" + step("DECKA5.WAV", Tmp2, "") + "\nend\n")
        << QString() << QStringLiteral("Interrupted Edit Set Aside")
        << QStringLiteral("DECKQ6.JPG.recovered=waiting q4 picture;DECKA5.WAV.recovered=waiting a5 sound;"
                          "DECKQ4.JPG=;deck.qzs.journal=;deck.qzs.journal.recovered=QuizmarkPairEdit 2");
    // Where the recovery cannot or may not act now, and says why.
    const QByteArray waiting = journal(true, {step("", Tmp1, "DECKQ4.JPG")});
    QTest::newRow("a read-only folder") << waiting << QStringLiteral("read-only folder")
                                        << stopped("the lock ") +
                                               QStringLiteral("|could not be made: the folder cannot be written")
                                        << unchanged;
    // Also as root, for whom no folder is read-only.
    QTest::newRow("a folder in place of the lock")
        << waiting << QStringLiteral("folder lock") << stopped("the lock ") + QStringLiteral("|is a folder")
        << unchanged;
    QTest::newRow("a FIFO in place of the lock")
        << waiting << QStringLiteral("FIFO lock") << stopped("the lock ") + QStringLiteral("|is a FIFO") << unchanged;
    QTest::newRow("a link in place of the lock")
        << waiting << QStringLiteral("link lock") << stopped("the lock ") + QStringLiteral("|is a symbolic link")
        << unchanged;
    QTest::newRow("a live process holds the lock")
        << waiting << QStringLiteral("live lock") << QStringLiteral("Deck Being Edited") << unchanged;
    QTest::newRow("an empty lock in the making")
        << waiting << QStringLiteral("new empty lock") << QStringLiteral("Deck Being Edited") << unchanged;
    const QString finished = QStringLiteral("DECKQ4.JPG=waiting q4 picture;deck.qzs.lock=");
    QTest::newRow("a dead process's lock is taken over")
        << waiting << QStringLiteral("dead lock") << QStringLiteral("Interrupted Edit Finished") << finished;
    QTest::newRow("a lock naming this process is taken over")
        << waiting << QStringLiteral("this process's lock") << QStringLiteral("Interrupted Edit Finished") << finished;
    QTest::newRow("an old empty lock is taken over")
        << waiting << QStringLiteral("old empty lock") << QStringLiteral("Interrupted Edit Finished") << finished;
    // Where the folder keeps no flock (NFS without its lock daemon), only a lock whose process is
    // provably gone is taken over; one naming this process's own number may be another sandboxed
    // copy's, and the message names the file to remove.
    QTest::newRow("no flock: a dead process's lock is taken over")
        << waiting << QStringLiteral("dead lock, no flock") << QStringLiteral("Interrupted Edit Finished") << finished;
    QTest::newRow("no flock: a lock naming this process is not taken over")
        << waiting << QStringLiteral("this process's lock, no flock")
        << QStringLiteral("Deck Being Edited|may still be running|names this copy's own process number|remove ") +
               QDir::toNativeSeparators(QStringLiteral("%ROOT%/decks/deck.qzs.lock"))
        << unchanged;
    QTest::newRow("no flock: an empty lock in the making")
        << waiting << QStringLiteral("new empty lock, no flock") << QStringLiteral("Deck Being Edited") << unchanged;
    QTest::newRow("no flock: an old empty lock is taken over")
        << waiting << QStringLiteral("old empty lock, no flock") << QStringLiteral("Interrupted Edit Finished")
        << finished;

    // A step whose file is gone is said, never counted as done.
    QTest::newRow("finished, a waiting file gone")
        << journal(true, {step("DECKQ7.JPG", Tmp1, "DECKQ4.JPG"), step("DECKQ8.JPG", Gone, "DECKQ5.JPG")}) << QString()
        << QStringLiteral("Interrupted Edit Finished, Files Missing|were gone (1): DECKQ5.JPG")
        << QStringLiteral("DECKQ4.JPG=waiting q4 picture;DECKQ5.JPG=");
    QTest::newRow("undone, a waiting file gone")
        << journal(false, {step("DECKQ6.JPG", Gone, "DECKQ2.JPG"), step("DECKQ4.JPG", Tmp1, "DECKQ7.JPG")}) << QString()
        << QStringLiteral("Interrupted Edit Undone, Files Missing|were gone (1): DECKQ6.JPG")
        << QStringLiteral("DECKQ4.JPG=waiting q4 picture;DECKQ6.JPG=");
    // Notes of the previous release: names that carry no deck's, or no note of the old deck.
    QTest::newRow("the previous release's temporary names")
        << journal(true, {step("DECKQ7.JPG", Shared, "DECKQ4.JPG")}) << QString()
        << QStringLiteral("Interrupted Edit Set Aside|carry no deck's name")
        << QStringLiteral("DECKQ7.JPG.recovered=an earlier version's waiting file;DECKQ4.JPG=;"
                          "deck.qzs.journal.recovered=QuizmarkPairEdit 2");
    QTest::newRow("first version, deck changed by hand")
        << QByteArray("QuizmarkPairEdit 1\ndeck " + state(OtherBytes) + "\n" + step("DECKQ6.JPG", Tmp1, "DECKQ4.JPG") +
                      "\nend\n")
        << QString() << QStringLiteral("Interrupted Edit Set Aside|changed by hand")
        << QStringLiteral("DECKQ6.JPG.recovered=waiting q4 picture;DECKQ6.JPG=;DECKQ4.JPG=;"
                          "deck.qzs.journal.recovered=QuizmarkPairEdit 1");
}

void TestPairEditJournal::hostileJournals()
{
    QFETCH(QByteArray, note);
    QFETCH(QString, setup);
    QFETCH(QString, caption);
    QFETCH(QString, expected);
    const QStringList says = caption.split(QLatin1Char('|')).mid(1);
    caption = caption.section(QLatin1Char('|'), 0, 0);

    // "{path}" in a progress line is the path in base64, "%ROOT%" the scene's root.
    static const QRegularExpression marked(QStringLiteral("\\{([^}]*)\\}"));
    QString text = QString::fromUtf8(note);
    for (QRegularExpressionMatch m = marked.match(text); m.hasMatch(); m = marked.match(text)) {
        QString path = m.captured(1);
        path.replace(QStringLiteral("%ROOT%"), m_root);
        text.replace(m.capturedStart(), m.capturedLength(), QString::fromLatin1(path.toUtf8().toBase64()));
    }
    note = text.toUtf8();

    QVERIFY(fuzz::plantJournalScene(m_root, note));
    if (!plant(setup))
        QSKIP("this row cannot be set up here (chmod has no effect for root)");
    const QMap<QString, QByteArray> before = fuzz::journalSceneSnapshot(m_root);

    kit::DialogScript script;
    script.answer(caption);
    fuzz::openJournalScene(m_root);
    QVERIFY2(script.done(), qPrintable(script.why()));
    for (QString words : says) {
        words.replace(QStringLiteral("%ROOT%"), m_root);
        QVERIFY2(script.lastText(caption).contains(words), qPrintable(script.lastText(caption)));
    }
    QFile::setPermissions(decks(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QMap<QString, QByteArray> after = fuzz::journalSceneSnapshot(m_root);
    QCOMPARE(fuzz::journalSceneChanges(before, after), QString());
    // The load itself stamps the companion; a note's progress never reaches it unless the note is
    // carried out.
    QVERIFY(!after.value(QStringLiteral("decks/deck.qzd")).contains("planted"));
    if (expected == QLatin1String("unchanged")) {
        // Nothing else changed either: not the waiting files, not the note, not the lock.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (it.key() != QLatin1String("decks/deck.qzd"))
                QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
        QCOMPARE(after.size(), before.size());
        return;
    }
    // "name=content": the file holds that content (at its start); "name=": the file is not there.
    for (const QString& entry : expected.split(QLatin1Char(';'))) {
        const QString name = QStringLiteral("decks/") + entry.section(QLatin1Char('='), 0, 0);
        const QByteArray content = entry.section(QLatin1Char('='), 1).toUtf8();
        if (content.isEmpty())
            QVERIFY2(!after.contains(name), qPrintable(name + QStringLiteral(" is still there")));
        else
            QVERIFY2(after.value(name).startsWith(QByteArray("file " + content)), qPrintable(name + QStringLiteral(": ") +
                                                                                    QString::fromUtf8(after.value(name))));
    }
    // A recovery that went through leaves no file under a temporary name it named, and no note.
    if (caption != QLatin1String("Interrupted Edit Set Aside")) {
        QVERIFY(!after.contains(QStringLiteral("decks/deck.qzs.journal")));
        QVERIFY(!after.contains(QStringLiteral("decks/") + QLatin1String(Tmp1)));
    }
}

void TestPairEditJournal::noEditWhileAJournalIsUnresolved_data()
{
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("openCaption");
    QTest::addColumn<QString>("editCaption");
    QTest::newRow("a refused note stays") << journal(true, {step("", "other.qzs", "")}) << QString()
                                          << QStringLiteral("Interrupted Edit Not Finished")
                                          << QStringLiteral("Interrupted Edit Not Finished");
    QTest::newRow("another copy is editing") << journal(true, {step("", Tmp1, "DECKQ4.JPG")})
                                             << QStringLiteral("live lock") << QStringLiteral("Deck Being Edited")
                                             << QStringLiteral("Deck Being Edited");
}

void TestPairEditJournal::noEditWhileAJournalIsUnresolved()
{
    QFETCH(QByteArray, note);
    QFETCH(QString, setup);
    QFETCH(QString, openCaption);
    QFETCH(QString, editCaption);
    QVERIFY(fuzz::plantJournalScene(m_root, note));
    QVERIFY(plant(setup));
    const QMap<QString, QByteArray> before = fuzz::journalSceneSnapshot(m_root);

    kit::DialogScript script;
    script.answer(openCaption).answer(editCaption);
    DeckPath = decks() + QStringLiteral("deck.qzs");
    FileKind = fkSource;
    RichTextSource = false;
    DeckSettingsPath = CompanionPathFor(DeckPath);
    StatsFilePath = DeckSettingsPath;
    ReadOnlyDeck = 0;
    LoadStatus = lsOK;
    QVERIFY(OpenDeckFiles());
    QCOMPARE(PairCount, 5);
    QCOMPARE(RunPairEdit(PairEdit::Insert, 1, {}), PairEditResult::Refused);
    QCOMPARE(DeckTable->rows, 5);
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The edit changed nothing on disk either.
    const QMap<QString, QByteArray> after = fuzz::journalSceneSnapshot(m_root);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (it.key() != QLatin1String("decks/deck.qzd"))
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
}

void TestPairEditJournal::programMadeJournalsChangeNothingElse_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("stop");
    const struct {
        const char* name;
        const char* edit;
        int a, b;
    } edits[] = {{"insert after 1", "insert", 1, 0},
                 {"delete 2", "delete", 2, 0},
                 {"copy 3 before 1", "copy", 3, 1},
                 {"move 1 after 4", "move", 1, 5}};
    const struct {
        const char* name;
        PairEditStop stop;
    } stops[] = {{"journal written", PairEditStop::JournalWritten},
                 {"set aside", PairEditStop::SetAside},
                 {"deck written", PairEditStop::DeckWritten},
                 {"renamed", PairEditStop::Renamed}};
    for (const auto& e : edits)
        for (const auto& s : stops)
            QTest::addRow("%s, %s", e.name, s.name) << QString::fromLatin1(e.edit) << e.a << e.b << int(s.stop);
}

void TestPairEditJournal::programMadeJournalsChangeNothingElse()
{
    // A journal the program itself wrote, cut short where a kill can cut it, planted beside a
    // fresh copy of the deck: it is undone, and nothing else in the folder changes. (With
    // QM_JOURNAL_SEEDS set, the journals go to that folder too: the journal fuzz target's seeds.)
    QFETCH(QString, edit);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, stop);
    QVERIFY(fuzz::plantJournalScene(m_root, QByteArray()));
    kit::DialogScript script;
    DeckPath = decks() + QStringLiteral("deck.qzs");
    FileKind = fkSource;
    RichTextSource = false;
    DeckSettingsPath = CompanionPathFor(DeckPath);
    StatsFilePath = DeckSettingsPath;
    ReadOnlyDeck = 0;
    LoadStatus = lsOK;
    QVERIFY(OpenDeckFiles());
    bool stopped = false;
    SetPairEditStopForTests([&](PairEditStop where, int) { return stopped = stopped || int(where) == stop; });
    if (edit == QLatin1String("insert")) {
        RunPairEdit(PairEdit::Insert, a, {});
    } else if (edit == QLatin1String("delete")) {
        RunPairEdit(PairEdit::Delete, a, {});
    } else {
        MovePair = edit == QLatin1String("move");
        QVERIFY(MovePair || StoreTransferFiles(a, nullptr));
        CopySourcePair = b <= a ? a + 1 : a;
        CopyTargetPair = b;
        RunPairEdit(MovePair ? PairEdit::Move : PairEdit::Copy, 0, {});
        ClearTransferFiles();
    }
    SetPairEditStopForTests({});
    QVERIFY(stopped);
    QVERIFY2(script.done(), qPrintable(script.why()));
    FreePairData();
    ClearDeckDocuments();
    QFile file(PairEditJournalPath(DeckPath));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray note = file.readAll();
    note.replace(DeckSettingsPath.toUtf8().toBase64(), "@DECKQZD@");
    QVERIFY(note.contains("@DECKQZD@"));

    const QString seeds = qEnvironmentVariable("QM_JOURNAL_SEEDS");
    if (!seeds.isEmpty()) {
        QString name = QString::fromLatin1(QTest::currentDataTag());
        name.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
        QVERIFY(fuzz::writeRaw(seeds + QStringLiteral("/program-") + name, note));
    }
    QCOMPARE(fuzz::checkJournal(note, m_root), QString());
    QVERIFY(!QFileInfo::exists(PairEditJournalPath(DeckPath)));
}

void TestPairEditJournal::fuzzCorpusChangesNothingElse()
{
    QDirIterator it(QStringLiteral(QM_SOURCE_DIR "/fuzz/corpus/journal"), QDir::Files);
    int count = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        QFile input(file);
        QVERIFY(input.open(QIODevice::ReadOnly));
        const QString problem = fuzz::checkJournal(input.readAll(), m_root);
        QVERIFY2(problem.isEmpty(), qPrintable(QFileInfo(file).fileName() + QStringLiteral(": ") + problem));
        ++count;
    }
    QVERIFY(count > 0);
}

QM_TEST_MAIN(TestPairEditJournal)
#include "tst_PairEditJournal.moc"
