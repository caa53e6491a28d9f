/*
 * Exercises the introduction window and its full-screen view against files made fresh for each
 * test in a temporary folder. init writes an RTF introduction with one link and three sound files.
 * It also swaps the shell runner for one that only records the program it was asked to open, and
 * installs the fake media backend; cleanup undoes both before the folder goes. Each test assigns
 * the global deck settings just before building a TFIntro, and queues DialogScript steps before
 * ShowModal, so the modal window and any message box are answered without a user.
 */
#include "core/Globals.h"
#include "kit/base/DialogScript.h"
#include "kit/base/Shell.h"
#include "kit/widgets/WindowPlace.h"
#include "main/TFIntro.h"
#include "main/TFZoomRTF.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"
#include "tests/fakes/FakeMediaBackend.h"

#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

using namespace qm;
using qm::kit::DialogScript;
using qm::kit::Shell;

class TestTFIntro : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void soundPath_data();
    void soundPath();
    void minimumSize_data();
    void minimumSize();
    void showsTextAndPlaysSound();
    void opensCentred();
    void unplayableSoundIsReported_data();
    void unplayableSoundIsReported();
    void links_data();
    void links();
    void fullScreenClosesOnClickAndEsc();
    void plainTextIntroduction_data();
    void plainTextIntroduction();

private:
    // Recreated by init for each test, so every test starts from the same files; path() resolves
    // names inside it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Programs handed to the shell runner installed by init, in call order; links() compares it
    // with the single target it expects opened.
    QStringList m_opened;
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

void TestTFIntro::init()
{
    ResetProgramState();
    m_dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(path(QStringLiteral("deck")));
    QDir().mkpath(path(QStringLiteral("sounds")));
    // The introduction is RTF whose visible text begins with the sentence later tests look for,
    // followed by one hyperlink field.
    qm::test::writeFile(path(QStringLiteral("deck/lesson.int")),
                        "{\\rtf1\\ansi Welcome to the lesson. "
                        "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/\"}{\\fldrslt more}}}");
    qm::test::writeFile(path(QStringLiteral("deck/here.wav")), qm::test::soundBytes());
    qm::test::writeFile(path(QStringLiteral("sounds/there.wav")), qm::test::soundBytes());
    qm::test::writeFile(path(QStringLiteral("abs.wav")), qm::test::soundBytes());
    m_opened.clear();
    // Records instead of launching, so link tests only observe what would have been opened.
    Shell::setRunnerForTests([this](const Shell::Request& request) {
        m_opened << request.program;
        return 0;
    });
    qm::test::FakeMediaBackend::install();
}

void TestTFIntro::cleanup()
{
    // Both hooks from init are undone before the temporary folder, and the files they may refer
    // to, are deleted.
    Shell::setRunnerForTests({});
    qm::test::FakeMediaBackend::uninstall();
    m_dir.reset();
}

void TestTFIntro::soundPath_data()
{
    QTest::addColumn<QString>("audio");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");  // relative to the temporary folder; "" none
    // A leading '@' marks a name inside the temporary folder; soundPath turns it into an absolute
    // path, which is not known when the rows are built.
    QTest::newRow("absolute") << "@abs.wav" << int(fkSource) << "abs.wav";
    QTest::newRow("bare name in the deck folder") << "here.wav" << int(fkSource) << "deck/here.wav";
    QTest::newRow("bare name in the sound folder") << "there.wav" << int(fkSource) << "sounds/there.wav";
    // Lookup ignores letter case: HERE.WAV still finds deck/here.wav.
    QTest::newRow("other case") << "HERE.WAV" << int(fkSource) << "deck/here.wav";
    // For an fkStudy deck, even a full path from another machine is reduced to its file name and
    // looked up in the deck folder.
    QTest::newRow("compiled deck takes the file name") << "C:\\old\\here.wav" << int(fkStudy) << "deck/here.wav";
    // No match, or no name at all, must give a null QString rather than some path.
    QTest::newRow("nowhere") << "gone.wav" << int(fkSource) << "";
    QTest::newRow("none") << "" << int(fkSource) << "";
}

void TestTFIntro::soundPath()
{
    QFETCH(QString, audio);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    if (audio.startsWith(u'@'))
        audio = path(audio.mid(1));
    const QString found = TFIntro::IntroSoundPath(audio, kind, path(QStringLiteral("deck")), path(QStringLiteral("sounds")));
    QCOMPARE(found, expected.isEmpty() ? QString() : path(expected));
}

void TestTFIntro::minimumSize_data()
{
    QTest::addColumn<qreal>("dpi");
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("minimum");
    // The expected size is 600 by 450 scaled by dpi/96: at 120 dpi that is 750 by 562.5, which
    // must round to 563.
    QTest::newRow("normal screen") << qreal(96) << QSize(1920, 1050) << QSize(600, 450);
    QTest::newRow("dense screen") << qreal(120) << QSize(1920, 1050) << QSize(750, 563);
    // The available area caps the result: 750 by 563 at 120 dpi is cut down to the 700 by 500
    // screen.
    QTest::newRow("never past a small screen") << qreal(120) << QSize(700, 500) << QSize(700, 500);
}

void TestTFIntro::minimumSize()
{
    QFETCH(qreal, dpi);
    QFETCH(QSize, available);
    QFETCH(QSize, minimum);
    QCOMPARE(TFIntro::MinimumIntroSize(dpi, available), minimum);
}

void TestTFIntro::showsTextAndPlaysSound()
{
    DeckPath = path(QStringLiteral("deck/lesson.qzs"));
    DeckDir = path(QStringLiteral("deck"));
    IntroFile = path(QStringLiteral("deck/lesson.int"));
    IntroAudio = QStringLiteral("here.wav");
    // Lets the fake backend play the file, so the buttons can be checked while the sound runs.
    qm::test::FakeMediaBackend::playsOn() = true;
    TFIntro intro;
    DialogScript script;
    QString text;
    bool stopEnabled = false;
    bool playAtTheEnd = false;
    // The callback runs while the modal window is up, and its return value becomes what ShowModal
    // returns.
    script.modal(QStringLiteral("Introduction for lesson.qzs"), [&](QDialog*) {
        text = intro.RichView1->toPlainText();
        // While the sound plays, button 1 (stop) is on and button 0 (play) is off.
        stopEnabled = intro.INMP1Buttons[1]->isEnabled() && !intro.INMP1Buttons[0]->isEnabled();
        // At its end the sound can be played again, and there is nothing to stop.
        qm::test::FakeMediaBackend::latest()->endForTests();
        playAtTheEnd = intro.INMP1Buttons[0]->isEnabled() && !intro.INMP1Buttons[1]->isEnabled();
        return int(QDialog::Accepted);
    });
    QCOMPARE(intro.ShowModal(), int(QDialog::Accepted));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY2(text.startsWith(QStringLiteral("Welcome to the lesson.")), qPrintable(text));
    QVERIFY(stopEnabled);
    QVERIFY(playAtTheEnd);
    // The log must show the bare name was opened from the deck folder, as the soundPath rows
    // resolve it.
    QVERIFY(qm::test::FakeMediaBackend::log().contains(QStringLiteral("open ") + path(QStringLiteral("deck/here.wav"))));
    QVERIFY(qm::test::FakeMediaBackend::log().contains(QStringLiteral("play")));
}

void TestTFIntro::opensCentred()
{
    DeckPath = path(QStringLiteral("deck/lesson.qzs"));
    DeckDir = path(QStringLiteral("deck"));
    IntroFile = path(QStringLiteral("deck/lesson.int"));
    TFIntro intro;
    DialogScript script;
    QRect shown;
    script.modal(QStringLiteral("Introduction for lesson.qzs"), [&](QDialog* form) {
        shown = form->frameGeometry();
        return int(QDialog::Accepted);
    });
    intro.ShowModal();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // notCentred gives an empty string when the frame is centred in the available area, otherwise
    // the reason, which becomes the failure message.
    const QString wrong = test::notCentred(shown, kit::AvailableArea(&intro));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestTFIntro::unplayableSoundIsReported_data()
{
    QTest::addColumn<QString>("sound");
    QTest::addColumn<bool>("beforeShowing"); // the message comes before the window shows
    QTest::newRow("does not open") << "broken.wav" << true;
    QTest::newRow("no decoder: fails once it plays") << "undecodable.mid" << false;
    QTest::newRow("no decoder, AIFF") << "undecodable.aiff" << false;
}

// The introduction's text stays up, the message comes once, and no button is left to stop a
// sound that does not play.
void TestTFIntro::unplayableSoundIsReported()
{
    QFETCH(QString, sound);
    QFETCH(bool, beforeShowing);
    // The same sound bytes are written under each row's name, so only the name differs between
    // rows.
    qm::test::writeFile(path(QStringLiteral("deck/") + sound), qm::test::soundBytes());
    DeckPath = path(QStringLiteral("deck/lesson.qzt"));
    FileKind = fkTest;
    DeckDir = path(QStringLiteral("deck"));
    IntroFile = path(QStringLiteral("deck/lesson.int"));
    IntroAudio = sound;
    TFIntro intro;
    DialogScript script;
    // Starts non-empty so the final comparison fails if the callback never runs.
    QStringList enabled{QStringLiteral("not shown")};
    // The answer is queued before or after the modal step to match the order in which the message
    // and the window appear.
    if (beforeShowing)
        script.answer(QStringLiteral("Can't Open File"));
    script.modal(QStringLiteral("Introduction for lesson.qzt"), [&](QDialog*) {
        // The user looks at the window a while: the player finds out meanwhile.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        enabled.clear();
        // Collects every player button still enabled; none may be, since nothing is playing.
        for (QToolButton* b : intro.INMP1Buttons) {
            if (b->isEnabled())
                enabled << b->objectName();
        }
        return int(QDialog::Accepted);
    });
    if (!beforeShowing)
        script.answer(QStringLiteral("Can't Open File"));
    QCOMPARE(intro.ShowModal(), int(QDialog::Accepted)); // the text is still shown
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The message must name the sound file.
    QVERIFY(script.lastText(QStringLiteral("Can't Open File")).contains(sound));
    QCOMPARE(enabled, QStringList());
}

void TestTFIntro::links_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("enable");
    QTest::addColumn<bool>("opened");
    // Only web and mail targets reach the shell; a file URL, a relative name, or any link while
    // EnableRTFLinks is 0 is dropped.
    QTest::newRow("web") << "https://example.org/" << 1 << true;
    QTest::newRow("mail") << "mailto:a@example.org" << 1 << true;
    QTest::newRow("a program") << "file:///bin/sh" << 1 << false;
    QTest::newRow("relative") << "notes.txt" << 1 << false;
    QTest::newRow("links switched off") << "https://example.org/" << 0 << false;
}

void TestTFIntro::links()
{
    QFETCH(QString, target);
    QFETCH(int, enable);
    QFETCH(bool, opened);
    EnableRTFLinks = enable;
    TFIntro intro;
    // Calls the link handler directly, without showing the window.
    intro.RichView1Jump(QUrl(target));
    QCOMPARE(m_opened, opened ? QStringList{target} : QStringList{});
}

void TestTFIntro::fullScreenClosesOnClickAndEsc()
{
    TFZoomRTF zoom;
    // ShowFile returns true and shows the window when the file loads; for a missing file it
    // returns false.
    QVERIFY(zoom.ShowFile(path(QStringLiteral("deck/lesson.int")), Qt::white));
    QVERIFY(zoom.isVisible());
    QVERIFY(zoom.RichView1->toPlainText().startsWith(QStringLiteral("Welcome")));
    // A left click on the text area hides the window.
    QTest::mouseClick(zoom.RichView1->viewport(), Qt::LeftButton);
    QVERIFY(!zoom.isVisible());
    // Reopened so that Escape is tested on a visible window.
    QVERIFY(zoom.ShowFile(path(QStringLiteral("deck/lesson.int")), Qt::white));
    QTest::keyClick(zoom.RichView1, Qt::Key_Escape);
    QVERIFY(!zoom.isVisible());
    QVERIFY(!zoom.ShowFile(path(QStringLiteral("deck/missing.int")), Qt::white));
}

void TestTFIntro::plainTextIntroduction_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Three encodings and line-end styles that must all read as the same two lines.
    QTest::newRow("Windows-1252") << QByteArray("Caf\xE9 lesson\r\nsecond line\r\n");
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF"
                                                  "Caf\xC3\xA9 lesson\r\nsecond line\r\n");
    QTest::newRow("UTF-8, Linux line ends") << QByteArray("Caf\xC3\xA9 lesson\nsecond line\n");
}

void TestTFIntro::plainTextIntroduction()
{
    QFETCH(QByteArray, bytes);
    const QString file = path(QStringLiteral("deck/typed.int"));
    qm::test::writeFile(file, bytes);
    DeckPath = path(QStringLiteral("deck/typed.qzs"));
    DeckDir = path(QStringLiteral("deck"));
    IntroFile = file;
    // CR LF and LF both come out as a single newline, and a byte-order mark must not appear before
    // the text.
    const QString expected = QStringLiteral("Caf\u00E9 lesson\nsecond line");
    TFIntro intro;
    DialogScript script;
    QString text;
    script.modal(QStringLiteral("Introduction for typed.qzs"), [&](QDialog*) {
        text = intro.RichView1->toPlainText();
        return int(QDialog::Accepted);
    });
    QCOMPARE(intro.ShowModal(), int(QDialog::Accepted));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QVERIFY2(text.startsWith(expected), qPrintable(text));

    // Full screen shows the same text.
    TFZoomRTF zoom;
    // BitBtn2Click shows the view held in the FZoomRTF global; it points at the local view only
    // for this call and is cleared before the view is destroyed.
    FZoomRTF = &zoom;
    intro.BitBtn2Click();
    FZoomRTF = nullptr;
    QVERIFY(zoom.isVisible());
    QVERIFY2(zoom.RichView1->toPlainText().startsWith(expected), qPrintable(zoom.RichView1->toPlainText()));
    zoom.hide();
}

QM_TEST_MAIN(TestTFIntro)
#include "tst_TFIntro.moc"
