/*
 * Drives the study question and answer windows of a small test deck through their hint button. The
 * tests check what each click shows, how the button's blink timer behaves, and where a hint's text
 * goes: the text viewer, a fake media player, or a recorded shell request after a confirmation.
 * Each test starts from init, which resets program state, opens the deck in a fresh temporary
 * folder, installs a shell runner that records requests, and publishes new windows through the
 * FQuestion and FAnswer globals; cleanup undoes each of these. Modal dialogs are answered by a
 * DialogScript whose captions must appear in order. Other tests check that study timers stop while
 * a sound or a cheer plays, and that StudyTimerGuard restarts only the pair it stopped.
 */
#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "kit/base/Clock.h"
#include "kit/base/DialogScript.h"
#include "kit/base/IniFile.h"
#include "kit/base/Shell.h"
#include "study/HintLinks.h"
#include "study/Selection.h"
#include "study/SelectionHooks.h"
#include "study/StudyHooks.h"
#include "study/StudyTimerGuard.h"
#include "study/StudyView.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"
#include "tests/ShellRequestText.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"
#include "tests/fakes/FakeMediaBackend.h"
#include "tests/study/CycleDeck.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace qm;
using kit::MsgResult;

namespace {

/// A backend that notes, while a file plays, whether any study timer is running.
class TimerWatchingBackend : public test::FakeMediaBackend {
public:
    // Function-local static list shared by every backend the factory makes, so the test can read
    // what play() saw without holding the backend; the test clears it before use.
    static QStringList& ticking()
    {
        static QStringList list;
        return list;
    }
    void play() override
    {
        // Both windows are reached through the FQuestion and FAnswer globals, and a null one is
        // skipped. Each active timer is recorded as window name, dot, timer name, so a non-empty
        // list names whatever ran while playback began.
        for (QWidget* window : {static_cast<QWidget*>(FQuestion), static_cast<QWidget*>(FAnswer)}) {
            if (!window)
                continue;
            for (QTimer* timer : window->findChildren<QTimer*>())
                if (timer->isActive())
                    ticking() << window->objectName() + QLatin1Char('.') + timer->objectName();
        }
        // Recording happens before delegating, so the list shows the timers at the moment playback
        // is asked for, and the fake's own play behaviour and log are kept.
        test::FakeMediaBackend::play();
    }
};

} // namespace

/// Hints on the question window: the captions of each click, the blink, and the routing of a
/// hint text to a web address, a sound, a program or the text viewer.
class TestStudyHints : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void hintClicks_data();
    void hintClicks();
    void blinkTogglesBothButtons();
    void hintsOff();
    void routing_data();
    void routing();
    void timersStopDuringAMediaHint();
    void timersStopDuringACheer();
    void guardLeavesAnotherPairsTimersAlone();
    void richTextLinks_data();
    void richTextLinks();

private:
    void setHints(int pair, const QStringList& hints);
    void showPair(int n);

    // Deck folder for one test; created in init and released last in cleanup, after the deck
    // documents are cleared.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TFQuestion> question;
    std::unique_ptr<TFAnswer> answer;
    // Every request the study code hands to the shell, in order; filled by the runner set in init
    // and compared by routing, hintClicks and richTextLinks.
    QList<kit::Shell::Request> requests;
};

void TestStudyHints::init()
{
    ResetProgramState();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    // A QVERIFY inside openCycleDeck returns only from that helper, so the failed flag is checked
    // here to stop init before windows are built on a deck that did not open.
    test::openCycleDeck(*dir);
    if (QTest::currentTestFailed())
        return;
    AutoPlayAudio = 0;
    requests.clear();
    // The runner records instead of launching anything. A program text containing unreachable gets
    // -1, which yields the Can't Open File row in routing; any other request gets 0.
    kit::Shell::setRunnerForTests([this](const kit::Shell::Request& request) {
        requests.append(request);
        return request.program.contains(QLatin1String("unreachable")) ? -1 : 0;
    });
    question = std::make_unique<TFQuestion>();
    answer = std::make_unique<TFAnswer>();
    // Study code reaches the windows through these globals, not through the test's owners.
    FQuestion = question.get();
    FAnswer = answer.get();
}

void TestStudyHints::cleanup()
{
    DeckOpen = false;
    // The runner reset below matters because its lambda captures this object and its request list.
    question.reset();
    answer.reset();
    FQuestion = nullptr;
    FAnswer = nullptr;
    kit::Shell::setRunnerForTests({});
    test::FakeMediaBackend::uninstall();
    // Hook tables are emptied so a PlayCheer hook set by one test never runs in the next.
    StudyHooks = {};
    SelectionHooks = {};
    SetFixedRandomSeedForTests(std::nullopt);
    kit::Clock::setForTests(QDateTime());
    FreePairData();
    ClearDeckDocuments();
    dir.reset();
}

void TestStudyHints::setHints(int pair, const QStringList& hints)
{
    // Pair numbers are one-based, so pair 1 fills row 0. All three hint columns from colHint1 are
    // written: for {"first"}, column one gets first and the other two become empty, so no earlier
    // hint lingers.
    for (int h = 0; h < 3; ++h)
        DeckTable->cell(pair - 1, colHint1 + h).content =
            kit::RichContent::fromPlainText(h < hints.size() ? hints[h] : QString());
}

void TestStudyHints::showPair(int n)
{
    // CurrentPairNo is set before show so the window appears for this pair.
    CurrentPairNo = n;
    question->show();
    QVERIFY(question->isVisible());
}

void TestStudyHints::hintClicks_data()
{
    // For four clicks in a row, each row gives the viewer's caption, the text it shows and whether
    // Timer1 still blinks afterwards. Clicks cycle through the non-empty hints, so with three
    // hints the fourth click wraps to first. The caption reads the last-hint text when the shown
    // hint is the last non-empty one. Blinking stops once the last hint has been shown and stays
    // off after the wrap: two hints give true, false, false, false.
    QTest::addColumn<QStringList>("hints");
    QTest::addColumn<QStringList>("captions"); // four clicks
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QList<bool>>("blinking");
    const QString more = QStringLiteral("There are more Hints");
    const QString last = QStringLiteral("This is the last Hint");
    QTest::newRow("one") << QStringList{QStringLiteral("first")} << QStringList{last, last, last, last}
                         << QStringList{QStringLiteral("first"), QStringLiteral("first"), QStringLiteral("first"),
                                        QStringLiteral("first")}
                         << QList<bool>{false, false, false, false};
    QTest::newRow("two") << QStringList{QStringLiteral("first"), QStringLiteral("second")}
                         << QStringList{more, last, more, last}
                         << QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("first"),
                                        QStringLiteral("second")}
                         << QList<bool>{true, false, false, false};
    QTest::newRow("three") << QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}
                           << QStringList{more, more, last, more}
                           << QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"),
                                          QStringLiteral("first")}
                           << QList<bool>{true, true, false, false};
}

void TestStudyHints::hintClicks()
{
    QFETCH(QStringList, hints);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, shown);
    QFETCH(QList<bool>, blinking);
    setHints(1, hints);
    showPair(1);
    QVERIFY(question->SBHint->isEnabled());
    QVERIFY(question->SBTestHint->isEnabled());
    // With a hint present, both hint buttons are enabled after show and Timer1 blinks once per
    // second.
    QVERIFY(question->Timer1->isActive());
    QCOMPARE(question->Timer1->interval(), 1000);
    QStringList texts;
    kit::DialogScript script;
    // One scripted modal per click, in order; each reads the viewer's Memo1 text and accepts, so a
    // caption out of order fails script.done().
    for (const QString& caption : captions)
        script.modal(caption, [&texts](QDialog* viewer) {
            texts << viewer->findChild<QTextBrowser*>(QStringLiteral("Memo1"))->toPlainText();
            return int(QDialog::Accepted);
        });
    for (int click = 0; click < captions.size(); ++click) {
        QTest::mouseClick(question->SBHint, Qt::LeftButton);
        QCOMPARE(question->Timer1->isActive(), blinking[click]);
        QVERIFY(question->SBHint->isEnabled());
    }
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(texts, shown);
    // Plain text hints are only shown, never passed to the shell.
    QVERIFY(requests.isEmpty());
}

// The blink lights both buttons on and off without disabling them: a click at any phase of the
// blink gives the hint, and the last hint puts the light out.
void TestStudyHints::blinkTogglesBothButtons()
{
    // Timer1Timer is called by hand to step the blink without waiting: off after show, then lit,
    // off, lit, with SBTestHint following SBHint at each step.
    setHints(1, {QStringLiteral("first")});
    showPair(1);
    QVERIFY(!BlinkLit(question->SBHint));
    question->Timer1Timer();
    QVERIFY(BlinkLit(question->SBHint));
    QVERIFY(BlinkLit(question->SBTestHint));
    QVERIFY(question->SBHint->isEnabled());
    QVERIFY(question->SBTestHint->isEnabled());
    question->Timer1Timer();
    QVERIFY(!BlinkLit(question->SBHint));
    QVERIFY(!BlinkLit(question->SBTestHint));
    question->Timer1Timer();
    QVERIFY(BlinkLit(question->SBHint));
    kit::DialogScript script;
    script.modal(QStringLiteral("This is the last Hint"), [](QDialog*) { return int(QDialog::Accepted); });
    QTest::mouseClick(question->SBHint, Qt::LeftButton);  // while lit
    QVERIFY2(script.done(), qPrintable(script.why()));
    // Showing the last hint leaves the button dark and Timer1 stopped, not frozen in a lit phase.
    QVERIFY(!BlinkLit(question->SBHint));
    QVERIFY(!question->Timer1->isActive());
}

void TestStudyHints::hintsOff()
{
    // With hints off the button stays disabled and no blink starts; even a forced Timer1Timer tick
    // does not enable it.
    EnableHints = 0;
    setHints(1, {QStringLiteral("first")});
    showPair(1);
    QVERIFY(!question->SBHint->isEnabled());
    QVERIFY(!question->Timer1->isActive());
    question->Timer1Timer();
    QVERIFY(!question->SBHint->isEnabled());
}

void TestStudyHints::routing_data()
{
    // Every @ in hint, request, media and says stands for the temporary deck folder. Rows cover
    // web addresses, programs and files that need a confirmation answered with runAnswer, sounds
    // found beside the deck or in SoundDIR, and names that resolve to nothing and are shown as
    // text.
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QStringList>("script"); // captions answered, in order ("Run Program" gets the answer)
    QTest::addColumn<int>("runAnswer");      // MsgResult for "Run Program"
    QTest::addColumn<QString>("request");    // what reached the shell, "" for nothing
    QTest::addColumn<QString>("media");      // what the player opened, "" for nothing
    QTest::addColumn<QStringList>("says");   // what the question names, besides the full path

    const QString linkDone = QStringLiteral("That was the last Hint");
    // Web addresses go straight to the shell with no question; only the closing message follows.
    QTest::newRow("web address, any case") << "HTTP://h" << QStringList{linkDone} << 0 << "url HTTP://h"
                                           << "" << QStringList();
    QTest::newRow("https") << "https://example.org/x" << QStringList{linkDone} << 0 << "url https://example.org/x"
                           << "" << QStringList();
    QTest::newRow("program declined") << "@/tool.sh" << QStringList{QStringLiteral("Run Program"), linkDone}
                                      << int(MsgResult::No) << ""
                                      << "" << QStringList();
    QTest::newRow("program confirmed") << "@/tool.sh" << QStringList{QStringLiteral("Run Program"), linkDone}
                                       << int(MsgResult::Yes) << "run @/tool.sh"
                                       << "" << QStringList();
    // A name ending in EXE is not run: a Program Not Run message appears and nothing reaches the
    // shell.
    QTest::newRow("windows program") << "SETUP.EXE" << QStringList{QStringLiteral("Program Not Run"), linkDone} << 0
                                     << ""
                                     << "" << QStringList();
    const QString openFile = QStringLiteral("Open File");
    QTest::newRow("document beside the deck, confirmed")
        << "notes.pdf" << QStringList{openFile, linkDone} << int(MsgResult::Yes) << "file @/notes.pdf"
        << "" << QStringList();
    QTest::newRow("document declined") << "notes.pdf" << QStringList{openFile, linkDone} << int(MsgResult::No) << ""
                                       << "" << QStringList();
    QTest::newRow("text file confirmed") << "notes.txt" << QStringList{openFile, linkDone} << int(MsgResult::Yes)
                                         << "file @/notes.txt"
                                         << "" << QStringList();
    QTest::newRow("desktop entry declined")
        << "run.desktop" << QStringList{openFile, linkDone} << int(MsgResult::No) << ""
        << "" << QStringList();
    QTest::newRow("desktop entry with its run bit confirmed")
        << "@/start.desktop" << QStringList{openFile, linkDone} << int(MsgResult::Yes) << "file @/start.desktop"
        << "" << QStringList();
    // The recording runner returns -1 for this path, so the request is sent and then reported as
    // Can't Open File.
    QTest::newRow("document the desktop cannot open")
        << "unreachable.pdf" << QStringList{openFile, QStringLiteral("Can't Open File"), linkDone}
        << int(MsgResult::Yes) << "file @/unreachable.pdf"
        << "" << QStringList();
    // A missing file, like a file URL below, is not routed: the hint opens the viewer as ordinary
    // text.
    QTest::newRow("missing document is text")
        << "gone.pdf" << QStringList{QStringLiteral("This is the last Hint")} << 0 << ""
        << "" << QStringList();
    QTest::newRow("file url is text") << "file:///etc/passwd" << QStringList{QStringLiteral("This is the last Hint")}
                                      << 0 << ""
                                      << "" << QStringList();
    QTest::newRow("sound in the deck folder") << "bell.wav" << QStringList{linkDone} << 0 << ""
                                              << "open @/bell.wav" << QStringList();
    // chime.mp3 exists only under sounds, so finding it shows SoundDIR is also searched.
    QTest::newRow("sound only in SoundDIR") << "chime.mp3" << QStringList{linkDone} << 0 << ""
                                            << "open @/sounds/chime.mp3" << QStringList();
    // These files hold the same bytes as bell.wav, yet Can't Open File follows the open, so the
    // failure is decided by the fake backend from the name, not by file content.
    QTest::newRow("broken sound") << "broken.wav" << QStringList{QStringLiteral("Can't Open File"), linkDone} << 0 << ""
                                  << "open @/broken.wav" << QStringList();
    QTest::newRow("sound without a decoder")
        << "undecodable.mid" << QStringList{QStringLiteral("Can't Open File"), linkDone} << 0 << ""
        << "open @/undecodable.mid" << QStringList();
    // Nothing can be heard: the message names the system's cause, not the file.
    QTest::newRow("sound on a system without a sound device")
        << "nodevice-short.wav" << QStringList{QStringLiteral("Can't Open File"), linkDone} << 0 << ""
        << "open @/nodevice-short.wav" << QStringList{QStringLiteral("no sound device")};
    QTest::newRow("missing sound is text")
        << "gone.wav" << QStringList{QStringLiteral("This is the last Hint")} << 0 << ""
        << "" << QStringList();

    // A link runs or opens the file it ends at: the question names that file, what kind of file it
    // is, and the link; the file's name and content decide, not the link's name.
    const QString runProgram = QStringLiteral("Run Program");
    // The symlinks made in routing point at these targets; the question names the file the link
    // ends at, its kind found from content, and the link, and a Yes runs the target.
    QTest::newRow("link named as a document, to a script")
        << "LESSON.PDF" << QStringList{runProgram, linkDone} << int(MsgResult::Yes) << "run @/tool.sh"
        << ""
        << QStringList{QStringLiteral("asks to run the program\n\n@/tool.sh"), QStringLiteral("script run by /bin/sh"),
                       QStringLiteral("the link @/LESSON.PDF")};
    // An executable is told by its content, never by its name.
    QTest::newRow("script named as a document")
        << "REAL.PDF" << QStringList{runProgram, linkDone} << int(MsgResult::No) << ""
        << ""
        << QStringList{QStringLiteral("asks to run the program\n\n@/REAL.PDF"),
                       QStringLiteral("\"script run by /usr/bin/env python3\"")};
    QTest::newRow("ELF program named as a document")
        << "BIN.PDF" << QStringList{runProgram, linkDone} << int(MsgResult::No) << ""
        << "" << QStringList{QStringLiteral("asks to run the program\n\n@/BIN.PDF"), QStringLiteral("\"ELF program\"")};
    // CHAIN.PDF links to LESSON.PDF, which links to tool.sh, so the question names tool.sh and the
    // first link.
    QTest::newRow("link to a link to a script")
        << "CHAIN.PDF" << QStringList{runProgram, linkDone} << int(MsgResult::No) << ""
        << ""
        << QStringList{QStringLiteral("asks to run the program\n\n@/tool.sh"), QStringLiteral("the link @/CHAIN.PDF")};
    QTest::newRow("link named as a sound, to a script")
        << "TUNE.WAV" << QStringList{runProgram, linkDone} << int(MsgResult::No) << ""
        << ""
        << QStringList{QStringLiteral("asks to run the program\n\n@/tool.sh"), QStringLiteral("the link @/TUNE.WAV")};
    QTest::newRow("link named as a document, to a desktop entry")
        << "GUIDE.PDF" << QStringList{openFile, linkDone} << int(MsgResult::Yes) << "file @/start.desktop"
        << ""
        << QStringList{QStringLiteral("asks to open the desktop entry\n\n@/start.desktop"),
                       QStringLiteral("can start a program"), QStringLiteral("the link @/GUIDE.PDF")};
    // Start has no extension and no run bit, yet its Desktop Entry content makes it a desktop
    // entry.
    QTest::newRow("desktop entry by its content")
        << "Start" << QStringList{openFile, linkDone} << int(MsgResult::No) << ""
        << ""
        << QStringList{QStringLiteral("asks to open the desktop entry\n\n@/Start"),
                       QStringLiteral("can start a program")};
    QTest::newRow("link named as a script, to a document")
        << "SLIDES.SH" << QStringList{openFile, linkDone} << int(MsgResult::Yes) << "file @/notes.pdf"
        << ""
        << QStringList{QStringLiteral("asks to open the file\n\n@/notes.pdf"), QStringLiteral("PDF document"),
                       QStringLiteral("the link @/SLIDES.SH")};
    QTest::newRow("document, named as it is")
        << "notes.pdf" << QStringList{openFile, linkDone} << int(MsgResult::No) << ""
        << "" << QStringList{QStringLiteral("asks to open the file\n\n@/notes.pdf"), QStringLiteral("PDF document")};
}

void TestStudyHints::routing()
{
    QFETCH(QString, hint);
    QFETCH(QStringList, script);
    QFETCH(int, runAnswer);
    QFETCH(QString, request);
    QFETCH(QString, media);
    QFETCH(QStringList, says);
    const QString base = dir->path();
    // Every @ is replaced, so @/tool.sh becomes the folder path followed by /tool.sh.
    hint.replace(QLatin1Char('@'), base);
    request.replace(QLatin1Char('@'), base);
    media.replace(QLatin1Char('@'), base);
    QDir(base).mkpath(QStringLiteral("sounds"));
    SoundDIR = base + QStringLiteral("/sounds");
    for (const char* name : {"notes.txt", "notes.pdf", "unreachable.pdf", "run.desktop", "bell.wav", "broken.wav",
                             "undecodable.mid", "SETUP.EXE", "sounds/chime.mp3", "nodevice-short.wav"})
        test::writeFile(dir->filePath(QLatin1String(name)), test::soundBytes());
    test::writeFile(dir->filePath(QStringLiteral("tool.sh")), QByteArray("#!/bin/sh\nexit 0\n"));
    test::writeFile(dir->filePath(QStringLiteral("start.desktop")), QByteArray("[Desktop Entry]\nExec=true\n"));
    test::writeFile(dir->filePath(QStringLiteral("REAL.PDF")), QByteArray("#!/usr/bin/env python3\nprint(1)\n"));
    // BIN.PDF is 64 bytes: the seven-byte ELF prefix, then 57 zeros.
    test::writeFile(dir->filePath(QStringLiteral("BIN.PDF")), QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(57, '\0'));
    // Only these four get the owner execute bit; Start is left without it, so it is told by
    // content alone.
    for (const char* name : {"tool.sh", "start.desktop", "REAL.PDF", "BIN.PDF"})
        QFile(dir->filePath(QLatin1String(name)))
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    test::writeFile(dir->filePath(QStringLiteral("Start")), QByteArray("[Desktop Entry]\nExec=true\n"));
    // Relative symlinks whose names suggest one kind of file while the target is another;
    // CHAIN.PDF points at another link.
    for (const auto& [link, to] : {std::pair{"LESSON.PDF", "tool.sh"},
                                   {"CHAIN.PDF", "LESSON.PDF"},
                                   {"TUNE.WAV", "tool.sh"},
                                   {"GUIDE.PDF", "start.desktop"},
                                   {"SLIDES.SH", "notes.pdf"}})
        QVERIFY(QFile::link(QLatin1String(to), dir->filePath(QLatin1String(link))));

    // The flag is static, so it is set on every row, true only for the nodevice row, and no
    // earlier row's value carries over.
    test::FakeMediaBackend::noSoundDevice() = hint.contains(QLatin1String("nodevice"));
    setHints(1, {hint});
    showPair(1);
    // Cleared after show so only the hint's own open is compared.
    test::FakeMediaBackend::log().clear();
    kit::DialogScript dialogs;
    // The text viewer is a modal accepted directly; every other caption is a message answered with
    // runAnswer for the two confirmations and Ok for the rest.
    for (const QString& caption : script) {
        if (caption == QLatin1String("This is the last Hint"))
            dialogs.modal(caption, [](QDialog*) { return int(QDialog::Accepted); });
        else
            dialogs.answer(caption, caption == QLatin1String("Run Program") || caption == QLatin1String("Open File")
                                        ? MsgResult(runAnswer)
                                        : MsgResult::Ok);
    }
    QTest::mouseClick(question->SBHint, Qt::LeftButton);
    QVERIFY2(dialogs.done(), qPrintable(dialogs.why()));

    QStringList seen;
    for (const kit::Shell::Request& r : requests)
        seen << test::shellRequestText(r);
    // A single click gives at most one shell request and one media open.
    QCOMPARE(seen, request.isEmpty() ? QStringList{} : QStringList{request});
    const QStringList opened = test::FakeMediaBackend::log().filter(QStringLiteral("open "));
    QCOMPARE(opened, media.isEmpty() ? QStringList{} : QStringList{media});
    // A Run Program question names tool.sh or the hint and never calls it a PDF document; both
    // confirmations show an absolute path in the folder and default to No.
    for (const kit::DialogRequest& r : dialogs.seen()) {
        if (r.caption == QLatin1String("Run Program")) {
            QVERIFY2(r.text.contains(base + QStringLiteral("/tool.sh")) || r.text.contains(hint), qPrintable(r.text));
            QVERIFY2(!r.text.contains(QStringLiteral("PDF document")), qPrintable(r.text));
        }
        // The full path is named, and Enter means No.
        if (r.caption == QLatin1String("Can't Open File"))
            for (const QString& said : says)
                QVERIFY2(r.text.contains(said), qPrintable(r.text));
        if (r.caption == QLatin1String("Run Program") || r.caption == QLatin1String("Open File")) {
            QVERIFY2(r.text.contains(base + QLatin1Char('/')), qPrintable(r.text));
            QVERIFY(r.defaultNo);
            // said is a copy, so replacing @ here leaves the row's list unchanged.
            for (QString said : says)
                QVERIFY2(r.text.contains(said.replace(QLatin1Char('@'), base)), qPrintable(r.text));
        }
    }
}

void TestStudyHints::timersStopDuringAMediaHint()
{
    // The factory is set first and the question rebuilt, so the new window is made while
    // TimerWatchingBackend is in place; FQuestion then points at it.
    kit::MediaPlayer::setBackendFactoryForTests([] { return new TimerWatchingBackend; });
    question.reset();
    question = std::make_unique<TFQuestion>();
    FQuestion = question.get();
    TimerWatchingBackend::ticking().clear();
    test::writeFile(dir->filePath(QStringLiteral("bell.wav")), test::soundBytes());
    // UseTimer with 30 seconds starts Timer2 on show alongside the Timer1 blink, giving play() two
    // timers to find.
    UseTimer = 1;
    NumSeconds = 30;
    // Two hints so the sound is not the last: its closing message is There are more Hints.
    setHints(1, {QStringLiteral("bell.wav"), QStringLiteral("more")});
    showPair(1);
    QVERIFY(question->Timer2->isActive());
    QVERIFY(question->Timer1->isActive());
    kit::DialogScript dialogs;
    dialogs.answer(QStringLiteral("There are more Hints"));
    QTest::mouseClick(question->SBHint, Qt::LeftButton);
    QVERIFY2(dialogs.done(), qPrintable(dialogs.why()));
    QVERIFY(
        test::FakeMediaBackend::log().contains(QStringLiteral("open ") + dir->filePath(QStringLiteral("bell.wav"))));
    // An empty list means no timer of either window was active when playback was asked for.
    QCOMPARE(TimerWatchingBackend::ticking(), QStringList{});
    // Both run again afterwards, for the same pair.
    QVERIFY(question->Timer2->isActive());
    QVERIFY(question->Timer1->isActive());
}

void TestStudyHints::timersStopDuringACheer()
{
    // With EnableC set, clicking BBCorrect reaches the PlayCheer hook, which stands in for the
    // sound and records any timer running in either window at that moment.
    EnableC = 1;
    QStringList ticking;
    StudyHooks.PlayCheer = [&ticking] {
        for (QTimer* timer : FAnswer->findChildren<QTimer*>())
            if (timer->isActive())
                ticking << timer->objectName();
        for (QTimer* timer : FQuestion->findChildren<QTimer*>())
            if (timer->isActive())
                ticking << timer->objectName();
    };
    showPair(1);
    QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("BBDispAns")), Qt::LeftButton);
    QVERIFY(answer->isVisible());
    // The answer's Timer1 runs once it appears, so the empty list later shows the cheer stopped
    // it.
    QVERIFY(answer->Timer1->isActive());
    QTest::mouseClick(answer->findChild<QPushButton*>(QStringLiteral("BBCorrect")), Qt::LeftButton);
    QCOMPARE(ticking, QStringList{});
    // The hook replaces only the sound; the correct answer is still counted for pair 1.
    QCOMPARE(PairCorrectTotal[1], 1);
}

void TestStudyHints::guardLeavesAnotherPairsTimersAlone()
{
    UseTimer = 1;
    NumSeconds = 30;
    showPair(1);
    QVERIFY(question->Timer2->isActive());
    {
        // While the guard lives, the pair's Timer2 is stopped.
        StudyTimerGuard guard;
        QVERIFY(!question->Timer2->isActive());
        {
            // An inner guard ending does not restart the timer while the outer one still holds it.
            StudyTimerGuard inner; // a prompt inside a wait
        }
        QVERIFY(!question->Timer2->isActive());
    }
    QVERIFY(question->Timer2->isActive());
    {
        StudyTimerGuard guard;
        // When the pair changes while a guard lives, its end does not restart Timer2.
        CurrentPairNo = 2; // a jump happened during the prompt
    }
    QVERIFY(!question->Timer2->isActive());
}

void TestStudyHints::richTextLinks_data()
{
    // Links in rich text reach the shell only when EnableRTFLinks is on and only for web
    // addresses; file URLs and relative names open nothing.
    QTest::addColumn<int>("enabled");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("web") << 1 << "https://example.org" << QStringList{QStringLiteral("https://example.org")};
    QTest::newRow("links off") << 0 << "https://example.org" << QStringList{};
    QTest::newRow("file") << 1 << "file:///bin/sh" << QStringList{};
    QTest::newRow("relative") << 1 << "notes.txt" << QStringList{};
}

void TestStudyHints::richTextLinks()
{
    QFETCH(int, enabled);
    QFETCH(QString, target);
    QFETCH(QStringList, opened);
    EnableRTFLinks = enabled;
    showPair(1);
    // The signal is emitted directly, as a click on a link would, without needing rich text in the
    // hint.
    emit question->Memo1->anchorClicked(QUrl(target));
    QStringList seen;
    // Only the program field is compared; for a web link it carries the address itself.
    for (const kit::Shell::Request& r : requests)
        seen << r.program;
    QCOMPARE(seen, opened);
}

QM_TEST_MAIN(TestStudyHints)
#include "tst_StudyHints.moc"
