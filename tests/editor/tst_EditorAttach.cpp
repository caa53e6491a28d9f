/*
 * Qt Test suite for the pair editor's attachment controls: browse buttons that choose files for a
 * side's media, picture, hints and comments; pictures pasted from the clipboard into side files
 * named after the deck; playing and displaying a side's files; and routing hint and comment text
 * to the shell, the player or a viewer. init copies a fixture deck into a temporary folder, opens
 * it through openDeck, fixes the clock, installs the fake media backend and a shell runner that
 * only records requests, and then builds the editor. cleanup resets these hooks, the clipboard and
 * the deck data. Tests call showPair to load a pair, click its buttons, answer its dialogs through
 * kit::DialogScript, and read results from widgets, the deck table, files on disk, the fake
 * player's log and the recorded shell requests.
 */
#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/DeckDiskStamp.h"
#include "core/DeckWriteGate.h"
#include "core/PairEditJournal.h"
#include "core/Globals.h"
#include "editor/EditorHooks.h"
#include "editor/TFEditor.h"
#include "editor/TFMyAnswer.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/Clock.h"
#include "kit/base/DialogScript.h"
#include "kit/base/IniFile.h"
#include "kit/base/LockFile.h"
#include "kit/base/Picture.h"
#include "kit/widgets/RichEdit.h"
#include "kit/base/Shell.h"
#include "study/TFBmpview.h"
#include "tests/ShellRequestText.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"
#include "tests/fakes/FakeMediaBackend.h"

#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <unistd.h>

using namespace qm;
using kit::MsgResult;

namespace {

// Pair numbers start at 1 and table rows at 0, so pair 1 reads row 0. Only the cell's plain text
// is returned.
QString cellText(int pairNo, int column)
{
    return DeckTable->cell(pairNo - 1, column).content.plainText();
}

// A single flat colour in a fixed format gives the same JPEG bytes every time it is encoded, which
// the byte comparisons below depend on.
QImage testPicture(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

/// Which of a side's picture controls are enabled: box, Browse, Display, Paste, Delete as 0/1.
QString pictureControls(TFEditor* e, const QString& s)
{
    // For side "Q" the names are EQBMP, BQBMP, BQPBMP, BQPasteGraphic and BQDeletePasted. "11010"
    // means box, Browse and Paste are enabled, and Display and Delete are not. "00111" is the
    // state after a paste.
    QString state;
    auto on = [&](const QString& name) {
        auto* w = e->findChild<QWidget*>(name);
        // A control that cannot be found counts as disabled.
        return w && w->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    };
    for (const QString& name : {QStringLiteral("E%1BMP"), QStringLiteral("B%1BMP"), QStringLiteral("B%1PBMP"),
                                QStringLiteral("B%1PasteGraphic"), QStringLiteral("B%1DeletePasted")})
        state += on(name.arg(s));
    return state;
}

/// A backend that starts playing and fails afterwards (on play, or when the test says so), as Qt's
/// player reports a file it cannot decode.
class LateFailingBackend : public test::FakeMediaBackend {
public:
    // A function-local static holds the backend built most recently, so a test can fail it after
    // the player has created it.
    static LateFailingBackend*& last()
    {
        static LateFailingBackend* backend = nullptr;
        return backend;
    }
    // This is read each time play() runs, so a test sets it before clicking Play.
    static bool& failOnPlay()
    {
        static bool fail = false;
        return fail;
    }
    LateFailingBackend() { last() = this; }
    ~LateFailingBackend() override
    {
        // The slot is cleared only if it still points at this backend, so destroying an older
        // backend leaves a newer one reachable.
        if (last() == this)
            last() = nullptr;
    }
    void play() override
    {
        // The state moves to Playing before the optional failure, so the player first sees
        // playback start and the failure comes after it.
        m_state = State::Playing;
        if (failOnPlay())
            fail();
    }
    // While closed, the state is the fake's own, and every other state is the one kept here.
    State state() const override { return m_state == State::Closed ? FakeMediaBackend::state() : m_state; }
    void close() override
    {
        m_state = State::Closed;
        FakeMediaBackend::close();
    }
    void fail()
    {
        // The state is set to Failed before finished is emitted, so a handler that reads the state
        // on finished sees the failure.
        m_state = State::Failed;
        emit finished();
    }

private:
    // Starts Closed, so a new backend reports the fake's state until play() is called.
    State m_state = State::Closed;
};

} // namespace

/// The pair editor's attachments: choosing, playing and showing a pair's files, pictures pasted
/// from the clipboard, and the hints and comments, offscreen with a fake player and shell.
class TestEditorAttach : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void browseStoresNameOrPath_data();
    void browseStoresNameOrPath();
    void cancelledBrowseChangesNothing();
    void pasteWritesSideFile_data();
    void pasteWritesSideFile();
    void pasteWithoutPicture();
    void failedPasteKeepsControls_data();
    void failedPasteKeepsControls();
    void deleteBringsBackStoredName();
    void pictureOfAnotherCopyIsLeftAlone_data();
    void pictureOfAnotherCopyIsLeftAlone();
    void refusedSaveNamesThePastedPicture();
    void playSideMedia_data();
    void playSideMedia();
    void playEnabledOnlyWithAFile_data();
    void playEnabledOnlyWithAFile();
    void displayNamedPicture();
    void playerFailureIsReportedOnce_data();
    void playerFailureIsReportedOnce();
    void noteRouting_data();
    void noteRouting();
    void namesSurviveSaveAndReopen();

private:
    bool openDeck();
    void showPair(int n);
    // Looks the button up by object name and gives null when there is none.
    QPushButton* button(const QString& name) const { return editor->findChild<QPushButton*>(name); }
    // "@" is replaced with the temporary folder's path, so "@/cat.jpg" becomes that folder plus
    // "/cat.jpg". An empty string stays empty. The text is taken by value, so replace works on a
    // copy.
    QString at(QString text) const { return text.replace(QLatin1Char('@'), dir->path()); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TFEditor> editor;
    QString deckPath;
    // Every request that reached the shell runner installed in init, in order.
    QList<kit::Shell::Request> requests;
};

bool TestEditorAttach::openDeck()
{
    // These are the globals the loader reads. DeckDir ends with a slash, and the companion file
    // holds both the deck settings and the statistics.
    DeckPath = deckPath;
    DeckDir = QFileInfo(deckPath).absolutePath() + QLatin1Char('/');
    FileKind = fkSource;
    DeckSettingsPath = CompanionPathFor(deckPath);
    StatsFilePath = DeckSettingsPath;
    // A companion file without the NoPriority key is treated as new, and default options are
    // written to it before the deck is loaded.
    if (!kit::IniFile(DeckSettingsPath).hasKey(SettingsSection, QStringLiteral("NoPriority"))) {
        NewDeckSettings = true;
        WriteFileOptions(false);
    }
    LoadStatus = lsOK;
    // DeckOpen is set only when the load succeeds, and a failed load returns false.
    if (!LoadQZSFile())
        return false;
    DeckOpen = true;
    return true;
}

void TestEditorAttach::showPair(int n)
{
    CurrentPairNo = n;
    AddingPair = false;
    // Hiding and showing the editor is what makes it load CurrentPairNo. PairEdited is cleared
    // afterwards, so a test can see whether its own actions mark the pair edited.
    editor->hide();
    editor->show();
    QVERIFY(!editor->PairLoading);
    PairEdited = false;
}

void TestEditorAttach::init()
{
    ResetProgramState();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    test::usePrivateHome(dir->path());
    SharedFilesDir = dir->path() + QStringLiteral("/shared");
    // A fixed day number and clock make anything dated come out the same on every run.
    Today = 20240107;
    kit::Clock::setForTests(QDateTime(QDate(2024, 1, 7), QTime(12, 0)));
    deckPath = dir->filePath(QStringLiteral("kinds.qzs"));
    QVERIFY(QFile::copy(QStringLiteral(QM_FIXTURES_DIR "/editor/kinds.qzs"), deckPath));
    // The copy is made owner-writable, so saves work whatever mode the copied file has.
    QFile(deckPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(openDeck());
    EditorHooks = {};
    PlainFormatWarningDue = false;
    test::FakeMediaBackend::install();
    requests.clear();
    // The runner records each request instead of launching anything. It returns -1 for a program
    // containing "unreachable" and 0 otherwise, which is how the rows where the desktop cannot
    // open something are produced.
    kit::Shell::setRunnerForTests([this](const kit::Shell::Request& request) {
        requests.append(request);
        return request.program.contains(QLatin1String("unreachable")) ? -1 : 0;
    });
    editor = std::make_unique<TFEditor>();
    FEditor = editor.get();
}

void TestEditorAttach::cleanup()
{
    // The folder's write permission comes back, since failedPasteKeepsControls can leave it
    // read-only, and QTemporaryDir could not delete its contents otherwise.
    QFile(dir->path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    kit::AtomicFile::setFailureForTests({});
    DeckOpen = false;
    editor.reset();
    FEditor = nullptr;
    // The picture viewer is created by Display clicks, and the global is cleared so the next
    // test's checks of FBmpview start from null.
    FBmpview = nullptr;
    EditorHooks = {};
    kit::Shell::setRunnerForTests({});
    test::FakeMediaBackend::uninstall();
    QGuiApplication::clipboard()->clear();
    kit::Clock::setForTests(QDateTime());
    FreePairData();
    ClearDeckDocuments();
}

// ---------------------------------------------------------------- browsing

void TestEditorAttach::browseStoresNameOrPath_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");     // created below the test folder (@ = the deck's folder)
    QTest::addColumn<QString>("soundDir"); // SoundDIR, "" for unset
    QTest::addColumn<int>("useSoundDir");
    QTest::addColumn<QString>("graphicsDir");
    QTest::addColumn<int>("useGraphicsDir");
    QTest::addColumn<QString>("start");  // the folder the dialog opens in
    QTest::addColumn<QString>("stored"); // what the box holds afterwards

    // Taken together, the rows show this: a file beside the deck, or in the folder set for its
    // kind, is stored by name even when that folder is not in use. A file anywhere else keeps its
    // full path. Hints and comments consult SoundDIR but not GraphicsDIR. The dialog starts in the
    // kind's folder only when its Use flag is 1, and starts in the deck folder otherwise.
    QTest::newRow("picture beside the deck") << "BQBMP"
                                             << "@/cat.jpg"
                                             << "" << 0 << "" << 0 << "@/"
                                             << "cat.jpg";
    QTest::newRow("picture from another folder") << "BQBMP"
                                                 << "@/other/cat.jpg"
                                                 << "" << 0 << "" << 0 << "@/"
                                                 << "@/other/cat.jpg";
    QTest::newRow("answer picture in the graphics folder, not in use") << "BABMP"
                                                                       << "@/pics/map.png"
                                                                       << "" << 0 << "@/pics/" << 0 << "@/"
                                                                       << "map.png";
    QTest::newRow("graphics folder in use opens there") << "BABMP"
                                                        << "@/pics/map.png"
                                                        << "" << 0 << "@/pics" << 1 << "@/pics"
                                                        << "map.png";
    QTest::newRow("sound from SoundDIR, not in use") << "BQAVI"
                                                     << "@/sounds/bell.wav"
                                                     << "@/sounds/" << 0 << "" << 0 << "@/"
                                                     << "bell.wav";
    QTest::newRow("sound folder in use opens there") << "BAAVI"
                                                     << "@/sounds/bell.wav"
                                                     << "@/sounds/" << 1 << "" << 0 << "@/sounds/"
                                                     << "bell.wav";
    // SoundDIR is spelled in upper case and names no existing folder, yet a file in "sounds" is
    // still stored by name.
    QTest::newRow("sound folder spelled in other case") << "BQAVI"
                                                        << "@/sounds/bell.wav"
                                                        << "@/SOUNDS/" << 0 << "" << 0 << "@/"
                                                        << "bell.wav";
    QTest::newRow("sound in the graphics folder keeps its path") << "BAAVI"
                                                                 << "@/pics/bell.wav"
                                                                 << "" << 0 << "@/pics/" << 0 << "@/"
                                                                 << "@/pics/bell.wav";
    // "@/Media" exists as its own folder with its own bell.wav, so choosing from "@/media" must
    // keep the full path.
    QTest::newRow("a second folder differing only in case keeps its path") << "BQAVI"
                                                                           << "@/media/bell.wav"
                                                                           << "@/Media/" << 0 << "" << 0 << "@/"
                                                                           << "@/media/bell.wav";
    QTest::newRow("hint beside the deck") << "BBrowseH2"
                                          << "@/note.txt"
                                          << "" << 0 << "" << 0 << "@/"
                                          << "note.txt";
    QTest::newRow("comment from SoundDIR in use") << "BBrowseC3"
                                                  << "@/sounds/tip.mp3"
                                                  << "@/sounds/" << 1 << "" << 0 << "@/sounds/"
                                                  << "tip.mp3";
    QTest::newRow("hint from the graphics folder keeps its path") << "BBrowseH1"
                                                                  << "@/pics/tip.mp3"
                                                                  << "" << 0 << "@/pics/" << 1 << "@/"
                                                                  << "@/pics/tip.mp3";
}

void TestEditorAttach::browseStoresNameOrPath()
{
    QFETCH(QString, button);
    QFETCH(QString, file);
    QFETCH(QString, soundDir);
    QFETCH(int, useSoundDir);
    QFETCH(QString, graphicsDir);
    QFETCH(int, useGraphicsDir);
    QFETCH(QString, start);
    QFETCH(QString, stored);
    // The row's file is created with its folders before the click, so the scripted Open dialog can
    // return an existing file.
    file = at(file);
    QDir().mkpath(QFileInfo(file).absolutePath());
    test::writeFile(file, QByteArray("data"));
    // Another folder whose name differs only in case holds a file of the same name.
    QDir().mkpath(at(QStringLiteral("@/Media")));
    test::writeFile(at(QStringLiteral("@/Media/bell.wav")), QByteArray("other"));
    SoundDIR = at(soundDir);
    UseSoundDIR = useSoundDir;
    GraphicsDIR = at(graphicsDir);
    UseGraphicsDIR = useGraphicsDir;
    showPair(1);
    QVERIFY(!PairEdited);

    kit::DialogScript dialogs;
    // The scripted dialog answers the next "Open" dialog with the full path of the row's file.
    dialogs.text(QStringLiteral("Open"), file);
    QPushButton* b = this->button(button);
    QVERIFY(b);
    QVERIFY(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY2(dialogs.done(), qPrintable(dialogs.why()));
    // initial is the folder the dialog opened in. It is compared after the same "@" expansion as
    // the row.
    QCOMPARE(dialogs.seen().first().initial, at(start));

    QString shown;
    if (button.startsWith(QLatin1String("BBrowse"))) {
        // In "BBrowseH2", index 7 is 'H' and the last digit picks the box, so the box is "EH2". A
        // 'C' there gives "ECMT" plus the digit.
        const QString box =
            (button[7] == QLatin1Char('H') ? QStringLiteral("EH") : QStringLiteral("ECMT")) + button.right(1);
        shown = editor->findChild<kit::RichEdit*>(box)->plainTextCRLF();
        QVERIFY(dialogs.seen().first().text.startsWith(QLatin1String("All Files")));
    } else {
        // Other buttons name their box by swapping the leading B for E, so "BQBMP" becomes
        // "EQBMP".
        shown = editor->findChild<QLineEdit*>(QLatin1Char('E') + button.mid(1))->text();
        const bool picture = button.endsWith(QLatin1String("BMP"));
        QVERIFY(dialogs.seen().first().text.startsWith(picture ? QLatin1String("Image files")
                                                               : QLatin1String("Audio/Video files")));
        if (picture) {
            // After browsing to a picture, Display is enabled and Paste and Delete are not,
            // because a named picture now takes that side.
            QCOMPARE(pictureControls(editor.get(), button.mid(1, 1)), QStringLiteral("11100"));
            // The picker offers only what a pair shows.
            const QString filter = dialogs.seen().first().text;
            for (const char* unshown : {"*.wmf", "*.scm", "*.cms"})
                QVERIFY2(!filter.contains(QLatin1String(unshown), Qt::CaseInsensitive), qPrintable(filter));
            QVERIFY(filter.contains(QLatin1String("*.pcx")));
        }
    }
    QCOMPARE(shown, at(stored));
    // Browsing marks the pair as edited, unlike pasting, which is checked in pasteWritesSideFile.
    QVERIFY(PairEdited);
}

void TestEditorAttach::cancelledBrowseChangesNothing()
{
    // Pair 7 holds the question picture name "map.bmp", so a cancelled browse must leave that name
    // in place.
    showPair(7);
    const QString before = pictureControls(editor.get(), QStringLiteral("Q"));
    kit::DialogScript dialogs;
    // std::nullopt cancels each Open dialog, one for the picture and one for the hint.
    dialogs.text(QStringLiteral("Open"), std::nullopt).text(QStringLiteral("Open"), std::nullopt);
    QTest::mouseClick(button(QStringLiteral("BQBMP")), Qt::LeftButton);
    QTest::mouseClick(button(QStringLiteral("BBrowseH1")), Qt::LeftButton);
    QVERIFY2(dialogs.done(), qPrintable(dialogs.why()));
    QCOMPARE(editor->EQBMP->text(), QStringLiteral("map.bmp"));
    QCOMPARE(editor->EH[0]->plainTextCRLF(), QString());
    QCOMPARE(pictureControls(editor.get(), QStringLiteral("Q")), before);
    QVERIFY(!PairEdited);
}

// ---------------------------------------------------------------- pasted pictures

void TestEditorAttach::pasteWritesSideFile_data()
{
    QTest::addColumn<QString>("side");
    QTest::addColumn<int>("pair");
    QTest::addColumn<QString>("file");
    // The side file's name is the deck's base name in upper case, then the side letter and the
    // pair number, then ".JPG". For "kinds.qzs", pair 10's answer gives KINDSA10.JPG.
    QTest::newRow("question of pair 1") << "Q" << 1 << "KINDSQ1.JPG";
    QTest::newRow("answer of pair 10") << "A" << 10 << "KINDSA10.JPG";
}

void TestEditorAttach::pasteWritesSideFile()
{
    QFETCH(QString, side);
    QFETCH(int, pair);
    QFETCH(QString, file);
    showPair(pair);
    QCOMPARE(pictureControls(editor.get(), side), QStringLiteral("11010"));
    const QString path = dir->filePath(file);

    // The second, smaller picture must overwrite the first. The size read back shows that the file
    // on disk is the newer paste.
    for (const QSize size : {QSize(120, 80), QSize(40, 30)}) {
        const QImage picture = testPicture(size.width(), size.height(), QColor(200, 40, 40));
        QGuiApplication::clipboard()->setImage(picture);
        QTest::mouseClick(button(QStringLiteral("B%1PasteGraphic").arg(side)), Qt::LeftButton);
        // Pasting again overwrites the side file; it is a JPEG at the pasted picture's quality.
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), size);
        const QString expected = dir->filePath(QStringLiteral("expected.jpg"));
        // The expected file is encoded by the same helper at quality 25, so a byte-for-byte match
        // pins both the encoder and the quality.
        QVERIFY(kit::Picture::writeJpeg(picture, expected, 25));
        QCOMPARE(test::readFile(path), test::readFile(expected));
        QCOMPARE(pictureControls(editor.get(), side), QStringLiteral("00111"));
    }
    // The side's global picture path now names the written file.
    QCOMPARE(side == QLatin1String("Q") ? QJPGFile : AJPGFile, path);
    // The paste writes its file at once and does not mark the pair as edited.
    QVERIFY(!PairEdited);

    // Display shows the pasted picture (its name box is empty).
    QTest::mouseClick(button(QStringLiteral("B%1PBMP").arg(side)), Qt::LeftButton);
    QVERIFY(FBmpview);
    QVERIFY(FBmpview->isVisible());
    QCOMPARE(FBmpview->imageName(), path);
    FBmpview->hide();

    // Delete removes the file and restores the controls of a side with no picture.
    QTest::mouseClick(button(QStringLiteral("B%1DeletePasted").arg(side)), Qt::LeftButton);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(pictureControls(editor.get(), side), QStringLiteral("11010"));
    // Delete with no side file present changes nothing (and asks nothing).
    kit::DialogScript dialogs;
    editor->BQDeletePastedClick(button(QStringLiteral("B%1DeletePasted").arg(side)));
    QVERIFY2(dialogs.done(), qPrintable(dialogs.why()));
    QCOMPARE(pictureControls(editor.get(), side), QStringLiteral("11010"));
}

void TestEditorAttach::pasteWithoutPicture()
{
    showPair(1);
    // The clipboard offers only text. QClipboard takes ownership of the QMimeData.
    auto* data = new QMimeData;
    data->setText(QStringLiteral("only text"));
    QGuiApplication::clipboard()->setMimeData(data);
    kit::DialogScript dialogs;
    dialogs.answer(kit::Dialogs::applicationTitle());
    QTest::mouseClick(button(QStringLiteral("BQPasteGraphic")), Qt::LeftButton);
    QVERIFY2(dialogs.done(), qPrintable(dialogs.why()));
    // The refusal comes under the application's own title and names no file, and nothing is
    // written.
    QCOMPARE(dialogs.seen().first().text, QStringLiteral("The Clipboard does not contain a graphic image"));
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("KINDSQ1.JPG"))));
    QCOMPARE(pictureControls(editor.get(), QStringLiteral("Q")), QStringLiteral("11010"));
}

void TestEditorAttach::failedPasteKeepsControls_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("read-only folder") << "readonly";
    QTest::newRow("name taken by a folder") << "folder";
    QTest::newRow("disk full") << "full";
}

void TestEditorAttach::failedPasteKeepsControls()
{
    QFETCH(QString, fault);
    showPair(1);
    const QString path = dir->filePath(QStringLiteral("KINDSQ1.JPG"));
    // Each row makes writing KINDSQ1.JPG fail in a different way: the folder is read-only, the
    // name is already taken by a folder, or the atomic write is set to fail as a full disk would.
    if (fault == QLatin1String("readonly")) {
        QVERIFY(QFile(dir->path()).setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        // The superuser writes into read-only folders: the write is made to fail as it would
        // fail for everyone else.
        if (::geteuid() == 0)
            kit::AtomicFile::setFailureForTests([path](const QString& p) { return p == path; });
    } else if (fault == QLatin1String("folder")) {
        // A folder created under the side file's name occupies that path.
        QVERIFY(QDir().mkpath(path));
    } else {
        kit::AtomicFile::setFailureForTests([path](const QString& p) { return p == path; });
    }
    const QString before = pictureControls(editor.get(), QStringLiteral("Q"));
    QGuiApplication::clipboard()->setImage(testPicture(20, 20, Qt::blue));
    kit::DialogScript dialogs;
    dialogs.answer(QStringLiteral("Picture Not Saved"));
    QTest::mouseClick(button(QStringLiteral("BQPasteGraphic")), Qt::LeftButton);
    QVERIFY2(dialogs.done(), qPrintable(dialogs.why()));
    // The "Picture Not Saved" message must name the path that could not be written.
    QVERIFY2(dialogs.seen().first().text.contains(path), qPrintable(dialogs.seen().first().text));
    // isFile rather than exists, because in the folder row the path exists as a directory.
    QVERIFY(!QFileInfo(path).isFile());
    QCOMPARE(pictureControls(editor.get(), QStringLiteral("Q")), before);
}

void TestEditorAttach::pictureOfAnotherCopyIsLeftAlone_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("other");   // what another copy did since this one loaded the deck
    QTest::addColumn<QString>("refusal"); // the caption this copy's click shows ("" when it writes)
    // Each of the two buttons gets four rows: the deck changed on disk, the deck locked for
    // editing, an unfinished edit journal beside the deck, and nothing elsewhere, where the click
    // goes ahead.
    for (const char* button : {"BQPasteGraphic", "BQDeletePasted"}) {
        QTest::addRow("%s, deck changed elsewhere", button)
            << QString::fromLatin1(button) << QStringLiteral("changed") << DeckChangedCaption;
        QTest::addRow("%s, deck being edited elsewhere", button)
            << QString::fromLatin1(button) << QStringLiteral("lock") << QStringLiteral("Deck Being Edited");
        QTest::addRow("%s, interrupted edit beside the deck", button)
            << QString::fromLatin1(button) << QStringLiteral("journal")
            << QStringLiteral("Interrupted Edit Not Finished");
        QTest::addRow("%s, nothing elsewhere", button) << QString::fromLatin1(button) << QString() << QString();
    }
}

void TestEditorAttach::pictureOfAnotherCopyIsLeftAlone()
{
    // The picture buttons write and delete the deck's own side files: from a copy whose deck
    // another copy changed or is changing, they touch nothing and say why.
    QFETCH(QString, button);
    QFETCH(QString, other);
    QFETCH(QString, refusal);
    showPair(1);
    const QString picture = dir->filePath(QStringLiteral("KINDSQ1.JPG"));
    // The other copy pasted a picture for its pair 1.
    QVERIFY(kit::Picture::writeJpeg(testPicture(30, 20, QColor(0, 0, 200)), picture, 25));
    // These bytes stand for the other copy's picture. A refused click must leave them unchanged.
    const QByteArray theirs = test::readFile(picture);
    // The lock object is built in every row but taken only in the "lock" row.
    kit::LockFile lock(PairEditLockPath(deckPath));
    if (other == QLatin1String("changed")) {
        // Appending a pair to the deck on disk makes it differ from what this copy loaded.
        QVERIFY(kit::AtomicFile::write(deckPath, test::readFile(deckPath) + "Q99=theirs\r\nA99=theirs\r\n"));
    } else if (other == QLatin1String("lock")) {
        QString why;
        QCOMPARE(lock.take(&why), kit::LockFile::State::Taken);
    } else if (other == QLatin1String("journal")) {
        QVERIFY(kit::AtomicFile::write(PairEditJournalPath(deckPath), "interrupted"));
    }
    QGuiApplication::clipboard()->setImage(testPicture(120, 80, QColor(200, 40, 40)));
    // This copy holds an edit it has not saved: a refusal keeps its text in a file, and leaves the
    // picture on the clipboard, saved nowhere else, as the user left it.
    DeckModified = true;
    NoteUnsavedPair(2);

    int entered = 0;
    // The observer counts the side-file writes that pass through the write gate. Every row must
    // pass through it at least once, including the row where nothing happened elsewhere.
    SetDeckWriteGateObserverForTests([&entered](DeckWriteKind kind, const QString&) {
        entered += kind == DeckWriteKind::SideFile ? 1 : 0;
    });
    kit::DialogScript dialogs;
    if (!refusal.isEmpty())
        dialogs.answer(refusal);
    if (button == QLatin1String("BQPasteGraphic"))
        editor->BQPasteGraphicClick(this->button(button));
    else
        editor->BQDeletePastedClick(this->button(button));
    SetDeckWriteGateObserverForTests({});
    QVERIFY2(dialogs.done(), qPrintable(dialogs.why()));
    QVERIFY(entered >= 1);
    if (!refusal.isEmpty()) {
        QCOMPARE(test::readFile(picture), theirs);
        // The refusal names the deck by its native path, and it must say where the unsaved text
        // was written.
        QVERIFY(dialogs.lastText(refusal).contains(QDir::toNativeSeparators(deckPath)));
        // The clipboard still holds the picture, because a refusal saves it nowhere else.
        QVERIFY(!QGuiApplication::clipboard()->image().isNull());
        QVERIFY2(dialogs.lastText(refusal).contains(QStringLiteral("were written to")),
                 qPrintable(dialogs.lastText(refusal)));
    } else if (button == QLatin1String("BQDeletePasted")) {
        QVERIFY(!QFile::exists(picture));
    } else {
        // With no refusal, the paste replaces the other copy's 30 by 20 picture with a 120 by 80
        // one, so the bytes differ.
        QVERIFY(test::readFile(picture) != theirs);
    }
}

void TestEditorAttach::refusedSaveNamesThePastedPicture()
{
    // A picture pasted while the deck was still this copy's is written at once: when another copy
    // then changes the deck, the refused save does not let the user think it was held back too.
    showPair(1);
    QGuiApplication::clipboard()->setImage(testPicture(120, 80, QColor(200, 40, 40)));
    // The paste happens while the deck on disk still matches this copy, so the file is written.
    QTest::mouseClick(button(QStringLiteral("BQPasteGraphic")), Qt::LeftButton);
    const QString picture = dir->filePath(QStringLiteral("KINDSQ1.JPG"));
    QVERIFY(QFile::exists(picture));
    // The deck is then changed on disk, so the save that follows must be refused.
    QVERIFY(kit::AtomicFile::write(deckPath, test::readFile(deckPath) + "Q99=theirs\r\nA99=theirs\r\n"));
    DeckModified = true;
    kit::DialogScript dialogs;
    dialogs.answer(DeckChangedCaption);
    kit::IniFile companion = NewCompanionFile(false);
    // The save uses a fresh companion file and must return false after showing the "deck changed"
    // message.
    QVERIFY(!SaveQZSFile(false, companion));
    QVERIFY2(dialogs.done(), qPrintable(dialogs.why()));
    const QString text = dialogs.lastText(DeckChangedCaption);
    QVERIFY2(text.contains(QStringLiteral("Your edits of its pairs were not saved")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("were written at once")) && text.contains(QDir::toNativeSeparators(picture)),
             qPrintable(text));
}

void TestEditorAttach::deleteBringsBackStoredName()
{
    // Pair 9 has a pasted picture and a stored picture name that the pasted one hides.
    const QString path = dir->filePath(QStringLiteral("KINDSA9.JPG"));
    // The pasted picture is written before the pair loads, so the editor finds it on load. It then
    // shows an empty name box and the "00111" controls.
    QVERIFY(kit::Picture::writeJpeg(testPicture(8, 8, Qt::green), path, 25));
    showPair(9);
    QCOMPARE(pictureControls(editor.get(), QStringLiteral("A")), QStringLiteral("00111"));
    QCOMPARE(editor->EABMP->text(), QString());
    QTest::mouseClick(button(QStringLiteral("BADeletePasted")), Qt::LeftButton);
    QVERIFY(!QFile::exists(path));
    // Once the pasted file is gone, the box shows the name stored in the table again, and the
    // controls return to "11100".
    QCOMPARE(editor->EABMP->text(), QStringLiteral("kept.bmp"));
    QCOMPARE(pictureControls(editor.get(), QStringLiteral("A")), QStringLiteral("11100"));
    // Saving the pair keeps the stored name in the table.
    QVERIFY(editor->SavePair(0));
    QCOMPARE(cellText(9, colAPicture), QStringLiteral("kept.bmp"));
}

// ---------------------------------------------------------------- playing and showing

void TestEditorAttach::playSideMedia_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");    // put into the side's box
    // An empty message means no dialog is expected, and an empty opened means the player must open
    // nothing.
    QTest::addColumn<QString>("message"); // caption of the message, "" for none
    QTest::addColumn<QString>("opened");  // what the player opened, "" for nothing
    QTest::addColumn<bool>("video");

    QTest::newRow("question sound") << "BQPAVI"
                                    << "bell.wav"
                                    << ""
                                    << "@/bell.wav" << false;
    QTest::newRow("answer sound in SoundDIR") << "BAPAVI"
                                              << "chime.mp3"
                                              << ""
                                              << "@/sounds/chime.mp3" << false;
    QTest::newRow("video gets a window") << "BQPAVI"
                                         << "clip.avi"
                                         << ""
                                         << "@/clip.avi" << true;
    QTest::newRow("empty box does nothing") << "BQPAVI"
                                            << ""
                                            << ""
                                            << "" << false;
    // The broken file reaches the player, which opens it and then reports that it cannot be
    // opened. A missing file, or a name that is not media, is refused before the player opens
    // anything.
    QTest::newRow("file the player cannot play") << "BAPAVI"
                                                 << "broken.wav"
                                                 << "Can't Open File"
                                                 << "@/broken.wav" << false;
    QTest::newRow("missing file") << "BQPAVI"
                                  << "gone.wav"
                                  << "Missing Multi-Media File"
                                  << "" << false;
    QTest::newRow("not a sound") << "BQPAVI"
                                 << "run.sh"
                                 << "Incompatible Multi-Media File"
                                 << "" << false;
}

void TestEditorAttach::playSideMedia()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, opened);
    QFETCH(bool, video);
    QDir(dir->path()).mkpath(QStringLiteral("sounds"));
    SoundDIR = dir->filePath(QStringLiteral("sounds/"));
    // Every file holds the same sound bytes, so the different outcomes come from the names alone.
    for (const char* file : {"bell.wav", "broken.wav", "clip.avi", "run.sh", "sounds/chime.mp3"})
        test::writeFile(dir->filePath(QLatin1String(file)), test::soundBytes());
    showPair(1);
    QLineEdit* box = button == QLatin1String("BQPAVI") ? editor->EQAVI : editor->EAAVI;
    box->setText(name);
    test::FakeMediaBackend::log().clear();

    kit::DialogScript dialogs;
    if (!message.isEmpty())
        dialogs.answer(message);
    QTest::mouseClick(this->button(button), Qt::LeftButton);
    QVERIFY2(dialogs.done(), qPrintable(dialogs.why()));
    const QStringList log = test::FakeMediaBackend::log();
    // Only the "open" lines of the player's log are compared: exactly one for the expected path,
    // or none.
    QCOMPARE(log.filter(QStringLiteral("open ")),
             opened.isEmpty() ? QStringList{} : QStringList{QStringLiteral("open ") + at(opened)});
    // Playback counts only when something was opened and no message was shown, and PlayerBusy must
    // agree with it.
    const bool played = !opened.isEmpty() && message.isEmpty();
    QCOMPARE(log.contains(QStringLiteral("play")), played);
    QCOMPARE(editor->PlayerBusy, played);
    // A side's sound or video never reaches the desktop's default opener.
    QVERIFY(requests.isEmpty());
    // EDMP1Display is the video window. It must be visible only for the video row.
    auto* window = editor->findChild<QWidget*>(QStringLiteral("EDMP1Display"));
    QCOMPARE(window && window->isVisible(), video);

    // Hiding the editor closes its player.
    editor->hide();
    QVERIFY(!editor->PlayerBusy);
    QVERIFY(!window || !window->isVisible());
}

void TestEditorAttach::playEnabledOnlyWithAFile_data()
{
    QTest::addColumn<bool>("question");
    QTest::addColumn<QString>("recorded"); // the pair's recorded sound, "" for none
    for (bool question : {true, false}) {
        const char* side = question ? "question" : "answer";
        // The recorded sound is the side's own WAV file named after the deck, for example
        // KINDSQ1.WAV for pair 1's question.
        QTest::addRow("%s, no recorded sound", side) << question << QString();
        QTest::addRow("%s, a recorded sound", side)
            << question << QString::fromLatin1(question ? "KINDSQ1.WAV" : "KINDSA1.WAV");
    }
}

// Play is there for a file named in its box: with none it has nothing to play.
void TestEditorAttach::playEnabledOnlyWithAFile()
{
    QFETCH(bool, question);
    QFETCH(QString, recorded);
    if (!recorded.isEmpty())
        test::writeFile(dir->filePath(recorded), test::soundBytes());
    showPair(1);
    QLineEdit* box = question ? editor->EQAVI : editor->EAAVI;
    QPushButton* play = button(question ? QStringLiteral("BQPAVI") : QStringLiteral("BAPAVI"));
    QVERIFY(box->text().isEmpty());
    QVERIFY(!play->isEnabled());
    box->setText(QStringLiteral("bell.wav"));
    // Play is enabled by a name in the box only when no recorded sound exists for that side.
    QCOMPARE(play->isEnabled(), recorded.isEmpty());
    // A box with only spaces counts as empty, and Play goes off again.
    box->setText(QStringLiteral("  "));
    QVERIFY(!play->isEnabled());
}

void TestEditorAttach::playerFailureIsReportedOnce_data()
{
    QTest::addColumn<bool>("onPlay");
    QTest::addColumn<QString>("file");
    // In the rows where late is false, the fake backend's own handling of the "undecodable" names
    // produces the failure, and no LateFailingBackend is installed.
    QTest::addColumn<bool>("late"); // failed by the test while it plays; else the fake's no-decoder file
    QTest::newRow("fails as it starts") << true << "bell.wav" << true;
    QTest::newRow("fails while it plays") << false << "clip.avi" << true;
    QTest::newRow("no decoder, found out after play") << false << "undecodable.mid" << false;
    QTest::newRow("no decoder for the video") << false << "undecodable.mpg" << false;
}

void TestEditorAttach::playerFailureIsReportedOnce()
{
    QFETCH(bool, onPlay);
    QFETCH(QString, file);
    QFETCH(bool, late);
    test::writeFile(dir->filePath(file), test::soundBytes());
    // The static flag is set in every row, so a value left by the previous row never carries over.
    LateFailingBackend::failOnPlay() = onPlay;
    if (late)
        kit::MediaPlayer::setBackendFactoryForTests([] { return new LateFailingBackend; });
    showPair(1);
    editor->EQAVI->setText(file);
    kit::DialogScript dialogs;
    dialogs.answer(QStringLiteral("Can't Open File"));
    QTest::mouseClick(button(QStringLiteral("BQPAVI")), Qt::LeftButton);
    // Unless play() itself failed, the player is busy at first. The late rows then fail the
    // backend by hand, as a failure reported during playback would arrive.
    if (!onPlay) {
        QVERIFY(editor->PlayerBusy);
        if (late) {
            QVERIFY(LateFailingBackend::last());
            LateFailingBackend::last()->fail();
        }
    }
    QTRY_VERIFY2(dialogs.done(), qPrintable(dialogs.why()));
    // Extra turns of the event loop give any second report a chance to arrive, and the script must
    // still be complete afterwards, so the failure was reported only once.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QVERIFY2(dialogs.done(), qPrintable(dialogs.why())); // told once
    // The message names the full path of the file that failed.
    QVERIFY(dialogs.seen().first().text.contains(dir->filePath(file)));
    QVERIFY(!editor->PlayerBusy);
    auto* window = editor->findChild<QWidget*>(QStringLiteral("EDMP1Display"));
    QVERIFY(!window || !window->isVisible());
    QVERIFY(requests.isEmpty());
}

void TestEditorAttach::displayNamedPicture()
{
    // The picture is written as map.jpg beside the deck, so the name alone finds it. The JPEG
    // quality does not matter here.
    QVERIFY(kit::Picture::writeJpeg(testPicture(30, 20, Qt::red), dir->filePath(QStringLiteral("map.jpg")), 90));
    showPair(7);
    editor->EQBMP->setText(QStringLiteral("map.jpg"));
    QTest::mouseClick(button(QStringLiteral("BQPBMP")), Qt::LeftButton);
    // FBmpview is created by the Display click and is checked before it is used.
    QVERIFY(FBmpview && FBmpview->isVisible());
    QCOMPARE(FBmpview->imageName(), dir->filePath(QStringLiteral("map.jpg")));
    FBmpview->hide();

    // A name that cannot be found is reported, and the viewer stays closed.
    editor->EQBMP->setText(QStringLiteral("lost.jpg"));
    kit::DialogScript dialogs;
    dialogs.answer(QStringLiteral("Missing Graphics File"));
    QTest::mouseClick(button(QStringLiteral("BQPBMP")), Qt::LeftButton);
    QVERIFY2(dialogs.done(), qPrintable(dialogs.why()));
    // A missing name shows "Missing Graphics File" and leaves the viewer hidden.
    QVERIFY(!FBmpview->isVisible());
}

void TestEditorAttach::noteRouting_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("note");
    // script lists the captions in the order they are answered. runAnswer is used for the "Run
    // Program" and "Open File" questions, and the other captions are answered Ok.
    QTest::addColumn<QStringList>("script"); // captions answered, in order
    QTest::addColumn<int>("runAnswer");      // MsgResult for "Run Program"
    QTest::addColumn<QString>("request");    // what reached the shell, "" for nothing
    QTest::addColumn<QString>("media");      // what the player opened, "" for nothing
    QTest::addColumn<QString>("shown");      // the text the viewer showed, "" for none

    const QString viewer = QStringLiteral("The Hint/Comment Is...");
    // The rows show this routing: a web address in any letter case goes to the shell as a url
    // request, and a sound name goes to the player, with SoundDIR searched too. A Windows program
    // is refused without asking, and a script must be confirmed before it runs. Documents and
    // desktop entries ask "Open File" first, while a missing file, a file address or plain words
    // are shown as text in the viewer.
    QTest::newRow("web address, lower case")
        << "BPlayH1"
        << "http://example.org/a" << QStringList{} << 0 << "url http://example.org/a"
        << ""
        << "";
    QTest::newRow("web address, upper case")
        << "BPlayH2"
        << "HTTP://EXAMPLE.ORG/A" << QStringList{} << 0 << "url HTTP://EXAMPLE.ORG/A"
        << ""
        << "";
    QTest::newRow("secure web address") << "BPlayC1"
                                        << "hTTps://example.org/b" << QStringList{} << 0 << "url hTTps://example.org/b"
                                        << ""
                                        << "";
    // The shell request is made, and because the runner returns -1 for it, "Can't Open File"
    // follows.
    QTest::newRow("web address the desktop cannot open")
        << "BPlayC2"
        << "http://unreachable.example" << QStringList{QStringLiteral("Can't Open File")} << 0
        << "url http://unreachable.example"
        << ""
        << "";
    QTest::newRow("windows program, lower-case extension")
        << "BPlayH1"
        << "setup.exe" << QStringList{QStringLiteral("Program Not Run")} << 0 << ""
        << ""
        << "";
    QTest::newRow("program declined") << "BPlayH3"
                                      << "@/tool.sh" << QStringList{QStringLiteral("Run Program")} << int(MsgResult::No)
                                      << ""
                                      << ""
                                      << "";
    QTest::newRow("program confirmed") << "BPlayC2"
                                       << "@/tool.sh" << QStringList{QStringLiteral("Run Program")}
                                       << int(MsgResult::Yes) << "run @/tool.sh"
                                       << ""
                                       << "";
    QTest::newRow("sound beside the deck") << "BPlayH1"
                                           << "bell.wav" << QStringList{} << 0 << ""
                                           << "@/bell.wav"
                                           << "";
    QTest::newRow("sound in SoundDIR") << "BPlayC3"
                                       << "chime.mp3" << QStringList{} << 0 << ""
                                       << "@/sounds/chime.mp3"
                                       << "";
    QTest::newRow("sound the player cannot play")
        << "BPlayH2"
        << "broken.wav" << QStringList{QStringLiteral("Can't Open File")} << 0 << ""
        << "@/broken.wav"
        << "";
    QTest::newRow("comment 2 shows comment 2") << "BPlayC2"
                                               << "Remember the Alps" << QStringList{viewer} << 0 << ""
                                               << ""
                                               << "Remember the Alps";
    QTest::newRow("comment 3 shows comment 3") << "BPlayC3"
                                               << "Not the Pyrenees" << QStringList{viewer} << 0 << ""
                                               << ""
                                               << "Not the Pyrenees";
    QTest::newRow("sound without a decoder")
        << "BPlayC1"
        << "undecodable.mid" << QStringList{QStringLiteral("Can't Open File")} << 0 << ""
        << "@/undecodable.mid"
        << "";
    QTest::newRow("document confirmed: the desktop opens it")
        << "BPlayH3"
        << "notes.pdf" << QStringList{QStringLiteral("Open File")} << int(MsgResult::Yes) << "file @/notes.pdf"
        << ""
        << "";
    QTest::newRow("document declined") << "BPlayC3"
                                       << "notes.pdf" << QStringList{QStringLiteral("Open File")} << int(MsgResult::No)
                                       << ""
                                       << ""
                                       << "";
    QTest::newRow("text file confirmed") << "BPlayH3"
                                         << "notes.txt" << QStringList{QStringLiteral("Open File")}
                                         << int(MsgResult::Yes) << "file @/notes.txt"
                                         << ""
                                         << "";
    QTest::newRow("desktop entry declined")
        << "BPlayH1"
        << "run.desktop" << QStringList{QStringLiteral("Open File")} << int(MsgResult::No) << ""
        << ""
        << "";
    QTest::newRow("document the desktop cannot open")
        << "BPlayC2"
        << "unreachable.pdf" << QStringList{QStringLiteral("Open File"), QStringLiteral("Can't Open File")}
        << int(MsgResult::Yes) << "file @/unreachable.pdf"
        << ""
        << "";
    // "gone.pdf" does not exist, so it is shown as text rather than offered to the desktop.
    QTest::newRow("missing document is text") << "BPlayH2"
                                              << "gone.pdf" << QStringList{viewer} << 0 << ""
                                              << ""
                                              << "gone.pdf";
    QTest::newRow("file address is text") << "BPlayH1"
                                          << "file:///etc/passwd" << QStringList{viewer} << 0 << ""
                                          << ""
                                          << "file:///etc/passwd";
    QTest::newRow("empty note does nothing") << "BPlayC1"
                                             << "" << QStringList{} << 0 << ""
                                             << ""
                                             << "";
}

void TestEditorAttach::noteRouting()
{
    QFETCH(QString, button);
    QFETCH(QString, note);
    QFETCH(QStringList, script);
    QFETCH(int, runAnswer);
    QFETCH(QString, request);
    QFETCH(QString, media);
    QFETCH(QString, shown);
    QDir(dir->path()).mkpath(QStringLiteral("sounds"));
    // SoundDIR is set without a trailing slash here, unlike playSideMedia, and the sound in it
    // must still be found.
    SoundDIR = dir->filePath(QStringLiteral("sounds"));
    for (const char* name : {"notes.txt", "notes.pdf", "unreachable.pdf", "run.desktop", "bell.wav", "broken.wav",
                             "undecodable.mid", "setup.exe", "sounds/chime.mp3"})
        test::writeFile(dir->filePath(QLatin1String(name)), test::soundBytes());
    test::writeFile(dir->filePath(QStringLiteral("tool.sh")), QByteArray("#!/bin/sh\nexit 0\n"));
    QFile(dir->filePath(QStringLiteral("tool.sh")))
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    showPair(1);

    // Every box holds its own text, so that the viewer shows the box of the button pressed.
    const int k = button.right(1).toInt() - 1;
    const bool hint = button[5] == QLatin1Char('H');
    // Each of the six boxes first gets its own object name plus " text", so a viewer that showed
    // the wrong box would fail the comparison.
    for (int j = 0; j < 3; ++j) {
        for (kit::RichEdit* box : {editor->EH[j], editor->ECMT[j]}) {
            box->clearRich();
            box->appendRichParagraph(box->objectName() + QStringLiteral(" text"), kit::RichTextStyle{});
        }
    }
    // Only the pressed button's box gets the note, with "@" expanded, and it stays empty for an
    // empty note.
    kit::RichEdit* box = hint ? editor->EH[k] : editor->ECMT[k];
    box->clearRich();
    if (!note.isEmpty())
        box->appendRichParagraph(at(note), kit::RichTextStyle{});
    test::FakeMediaBackend::log().clear();

    QString viewerText;
    kit::DialogScript dialogs;
    // A viewer caption becomes a modal step that captures the text of the viewer's Memo1 box. The
    // Run Program and Open File questions are answered with the row's choice, and any other
    // caption gets Ok.
    for (const QString& caption : script) {
        if (caption == QLatin1String("The Hint/Comment Is..."))
            dialogs.modal(caption, [&viewerText](QDialog* form) {
                viewerText = form->findChild<kit::RichEdit*>(QStringLiteral("Memo1"))->plainTextCRLF();
                return int(QDialog::Accepted);
            });
        else
            dialogs.answer(caption, caption == QLatin1String("Run Program") || caption == QLatin1String("Open File")
                                        ? MsgResult(runAnswer)
                                        : MsgResult::Ok);
    }
    QTest::mouseClick(this->button(button), Qt::LeftButton);
    // A sound without a decoder is found out once it plays.
    QTRY_VERIFY2(dialogs.done(), qPrintable(dialogs.why()));
    // An "Open File" question must name the file's full path and must default to No.
    for (const kit::DialogRequest& r : dialogs.seen()) {
        if (r.caption == QLatin1String("Open File")) {
            QVERIFY2(r.text.contains(dir->filePath(note)), qPrintable(r.text));
            QVERIFY(r.defaultNo);
        }
    }

    QStringList seen;
    // shellRequestText turns each recorded request into text such as "url ..." or "file ...", to
    // compare with the row's expected text.
    for (const kit::Shell::Request& r : requests)
        seen << test::shellRequestText(r);
    QCOMPARE(seen, request.isEmpty() ? QStringList{} : QStringList{at(request)});
    const QStringList log = test::FakeMediaBackend::log();
    QCOMPARE(log.filter(QStringLiteral("open ")),
             media.isEmpty() ? QStringList{} : QStringList{QStringLiteral("open ") + at(media)});
    // The player is left busy only when it opened something and no dialog came up.
    QCOMPARE(editor->PlayerBusy, !media.isEmpty() && script.isEmpty());
    QCOMPARE(viewerText, at(shown));
}

// ---------------------------------------------------------------- saved with the pair

void TestEditorAttach::namesSurviveSaveAndReopen()
{
    QDir(dir->path()).mkpath(QStringLiteral("other"));
    // Three chosen files sit beside the deck and must be stored by name. The three under "other"
    // must keep their full paths.
    for (const char* name : {"bell.wav", "cat.jpg", "other/song.mp3", "other/dog.png", "tip.wav", "other/more.txt"})
        test::writeFile(dir->filePath(QLatin1String(name)), QByteArray("data"));
    showPair(1);
    kit::DialogScript dialogs;
    const QList<QPair<QString, QString>> choices{{QStringLiteral("BQAVI"), QStringLiteral("bell.wav")},
                                                 {QStringLiteral("BQBMP"), QStringLiteral("cat.jpg")},
                                                 {QStringLiteral("BAAVI"), QStringLiteral("other/song.mp3")},
                                                 {QStringLiteral("BABMP"), QStringLiteral("other/dog.png")},
                                                 {QStringLiteral("BBrowseH2"), QStringLiteral("tip.wav")},
                                                 {QStringLiteral("BBrowseC3"), QStringLiteral("other/more.txt")}};
    // The answers are queued in the same order as the clicks, and each click takes the next one.
    for (const auto& choice : choices)
        dialogs.text(QStringLiteral("Open"), dir->filePath(choice.second));
    for (const auto& choice : choices)
        QTest::mouseClick(button(choice.first), Qt::LeftButton);
    QVERIFY2(dialogs.done(), qPrintable(dialogs.why()));
    QVERIFY(PairEdited);
    // SavePair(0) puts the editor's values into the table, and SaveQZSFile then writes the deck to
    // disk.
    QVERIFY(editor->SavePair(0));
    QVERIFY(SaveQZSFile(false));
    // The editor and the deck data are torn down as cleanup does, so reopening reads only what was
    // written.
    editor.reset();
    FEditor = nullptr;
    FreePairData();
    ClearDeckDocuments();

    QVERIFY(openDeck());
    QCOMPARE(cellText(1, colQMedia), QStringLiteral("bell.wav"));
    QCOMPARE(cellText(1, colQPicture), QStringLiteral("cat.jpg"));
    QCOMPARE(cellText(1, colAMedia), dir->filePath(QStringLiteral("other/song.mp3")));
    QCOMPARE(cellText(1, colAPicture), dir->filePath(QStringLiteral("other/dog.png")));
    // Hint 1 keeps the fixture's text. colHint1 + 1 is hint 2, filled by BBrowseH2, and
    // colComment1 + 2 is comment 3, filled by BBrowseC3.
    QCOMPARE(cellText(1, colHint1), QStringLiteral("Think of the Romans"));
    QCOMPARE(cellText(1, colHint1 + 1), QStringLiteral("tip.wav"));
    QCOMPARE(cellText(1, colComment1 + 2), dir->filePath(QStringLiteral("other/more.txt")));
    QCOMPARE(cellText(1, colQuestion), QStringLiteral("What is the capital of Italy?"));

    // A new editor on the reopened deck must show the stored names. EH[1] is hint 2, and the
    // question side's named picture gives "11100".
    editor = std::make_unique<TFEditor>();
    FEditor = editor.get();
    showPair(1);
    QCOMPARE(editor->EQAVI->text(), QStringLiteral("bell.wav"));
    QCOMPARE(editor->EABMP->text(), dir->filePath(QStringLiteral("other/dog.png")));
    QCOMPARE(editor->EH[1]->plainTextCRLF(), QStringLiteral("tip.wav"));
    QCOMPARE(pictureControls(editor.get(), QStringLiteral("Q")), QStringLiteral("11100"));
}

QM_TEST_MAIN(TestEditorAttach)
#include "tst_EditorAttach.moc"
