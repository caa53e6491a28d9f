/*
 * Tests the study-side viewers: the full-screen zoom, the picture viewer and its hand-off to an
 * outside graphics editor, the given-answer window, and how a long side file is loaded into a text
 * view. init resets the program's global state and replaces the shell runner with a recorder, so
 * each launch request is added to requests and reports 0 instead of starting a process. cleanup
 * removes that recorder again. Each test builds its own widgets on the stack, and only the
 * temporary folder dir is shared between tests.
 */
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "kit/base/Shell.h"
#include "study/TFActualAnswer.h"
#include "study/TFBmpview.h"
#include "study/StudyView.h"
#include "study/TFZoom.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTextBrowser>

using namespace qm;

/// The picture viewers: full screen, the picture viewer with its graphics editor, and the given answer.
class TestViewers : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void zoomCoversTheScreenAndHidesOnClick();
    void pictureViewerKeepsItsMinimumSize();
    void pictureSetWhileHiddenFillsTheViewer();
    void graphicsEditor_data();
    void graphicsEditor();
    void givenAnswerIsShown();
    void longSideFileOpensAtItsTop();

private:
    // Made once for the whole test object, not once per test, so files written by one test stay
    // there for the next; each test writes its files under fixed names.
    QTemporaryDir dir;
    // Holds, in order, each request the shell was asked to run; init empties it, so a count taken
    // in a test sees only that test's requests.
    QList<kit::Shell::Request> requests;
};

void TestViewers::init()
{
    ResetProgramState();
    requests.clear();
    // The lambda captures this, so it must be removed in cleanup before the test object goes away.
    kit::Shell::setRunnerForTests([this](const kit::Shell::Request& r) {
        requests << r;
        return 0;
    });
}

void TestViewers::cleanup()
{
    // Passing an empty function takes away the recorder that init installed.
    kit::Shell::setRunnerForTests({});
}

void TestViewers::zoomCoversTheScreenAndHidesOnClick()
{
    TFZoom zoom;
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    zoom.ShowPicture(picture);
    QVERIFY(zoom.isVisible());
    QCOMPARE(zoom.geometry(), QGuiApplication::primaryScreen()->geometry());
    const QPixmap shown = zoom.PMultiImage1->pixmap();
    QVERIFY(!shown.isNull());
    // A 200 by 100 picture is 2:1, and the shown pixmap must keep that ratio within two pixels of
    // rounding: at 1920 wide, a height from 959 to 961 passes.
    QVERIFY(qAbs(shown.width() - 2 * shown.height()) <= 2);
    // The click goes to the picture label rather than to the window frame.
    QTest::mouseClick(zoom.PMultiImage1, Qt::LeftButton);
    QVERIFY(!zoom.isVisible());
}

void TestViewers::pictureViewerKeepsItsMinimumSize()
{
    TFBmpview viewer;
    viewer.show();
    // This asks for less than the minimum, so the checks below pass only if the viewer keeps
    // itself at 377 by 452 or larger.
    viewer.resize(100, 100);
    QVERIFY(viewer.width() >= 377);
    QVERIFY(viewer.height() >= 452);
    QCOMPARE(viewer.windowTitle(), QStringLiteral(".BMP Viewer"));
}

void TestViewers::pictureSetWhileHiddenFillsTheViewer()
{
    // The pair editor gives the hidden viewer its picture and then shows it.
    const QString picturePath = dir.filePath(QStringLiteral("wide.png"));
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(picturePath));
    TFBmpview viewer;
    QVERIFY(viewer.SetImageName(picturePath));
    viewer.show();
    const QSize area = viewer.ScrollBox1->viewport()->size();
    const QPixmap shown = viewer.image->pixmap();
    QVERIFY(!shown.isNull());
    // The 400 by 200 picture must be scaled to within 2 pixels of the viewport width; a viewport
    // 375 wide needs a pixmap at least 373 wide.
    QVERIFY2(shown.width() >= area.width() - 2,
             qPrintable(QStringLiteral("%1 wide in a %2 wide area").arg(shown.width()).arg(area.width())));
}

void TestViewers::graphicsEditor_data()
{
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("started");
    QTest::newRow("an executable") << true << true;
    QTest::newRow("not executable") << false << false;
}

void TestViewers::graphicsEditor()
{
    QFETCH(bool, executable);
    QFETCH(bool, started);
    const QString editor = dir.filePath(QStringLiteral("paint"));
    test::writeFile(editor, QByteArray("#!/bin/sh\n"));
    // Without ExeOwner the script cannot be run, and that row expects the Edit button disabled and
    // no request recorded.
    QFile::setPermissions(editor, executable ? (QFile::ReadOwner | QFile::ExeOwner) : QFile::ReadOwner);
    // The viewer reads the editor's path from this global.
    GraphicsEditor = editor;
    // The blank in the file name checks that the path reaches the editor as a single argument.
    const QString picturePath = dir.filePath(QStringLiteral("my picture.png"));
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(picturePath));

    TFBmpview viewer;
    QVERIFY(viewer.SetImageName(picturePath));
    viewer.show();
    QCOMPARE(viewer.BBEdit->isEnabled(), started);
    // Calling the slot directly bypasses the disabled button, so in the not-executable row the
    // zero-request check depends on the slot's own test.
    viewer.BBEditClick();
    QCOMPARE(requests.size(), started ? 1 : 0);
    if (started) {
        QCOMPARE(requests[0].kind, kit::Shell::Request::Kind::StartDetached);
        QCOMPARE(requests[0].program, editor);
        QCOMPARE(requests[0].arguments, QStringList{picturePath}); // one argument, blanks and all
        // Once the editor has started, the viewer hides itself.
        QVERIFY(!viewer.isVisible());
    }
}

void TestViewers::givenAnswerIsShown()
{
    CreateSideTable();
    *AnswerWork.GivenAnswer[0] = kit::RichContent::fromPlainText(QStringLiteral("Number 3"));
    TFActualAnswer viewer;
    viewer.FormShow();
    QCOMPARE(viewer.Memo1->toPlainText(), QStringLiteral("Number 3"));
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Your Answer Was..."));
}

void TestViewers::longSideFileOpensAtItsTop()
{
    // This local folder hides the member dir, so the RTF file is deleted when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DECKQ1.RTF"));
    QByteArray rtf("{\\rtf1\\ansi ");
    // Sixty paragraphs in a view 120 pixels high are far more than fit, so the view has to scroll.
    for (int line = 1; line <= 60; ++line)
        rtf += "Line " + QByteArray::number(line) + "\\par ";
    rtf += "}";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(rtf);
    file.close();

    QTextBrowser view;
    view.resize(200, 120);
    view.show();
    QVERIFY(LoadSideFile(&view, path));
    QVERIFY(view.toPlainText().contains(QStringLiteral("Line 60")));
    QCOMPARE(view.textCursor().position(), 0);
    // QTRY_VERIFY waits for layout to finish; a maximum above 0 shows that the text overflows, so
    // a value of 0 really means the view is at its top.
    QTRY_VERIFY(view.verticalScrollBar()->maximum() > 0);
    QCOMPARE(view.verticalScrollBar()->value(), 0);
}

QM_TEST_MAIN(TestViewers)
#include "tst_Viewers.moc"
