/*
 * Checks that, with a large bold dialog font and a chosen skin, group-box titles and button
 * captions in several windows still fit. `init` sets the font and skin globals, shows the main
 * window and opens a two-pair plain deck. Each data row then opens one window through an `Opener`
 * lambda. The test looks up the named group boxes and measures them with `titleFault`, which calls
 * `bringForward` first so boxes on hidden tab or stacked pages get real geometry. It then checks
 * the named push buttons against their own text width and against the window and parent edges.
 * Windows made for the row are deleted at its end, except the program's shared `FAnswer` and
 * `FEditor`.
 */
#include "main/TFMain.h"

#include "core/Globals.h"
#include "core/Settings.h"
#include "editor/TFEditor.h"
#include "editor/TFFind.h"
#include "kit/base/DialogScript.h"
#include "kit/widgets/Skins.h"
#include "main/TFStats.h"
#include "main/options/TFOptionsDlg.h"
#include "study/TFAnswer.h"
#include "study/TFTestID.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"
#include "tests/main/MainFixture.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <functional>
#include <memory>

using namespace qm;

namespace {

/// Shows the page, tab or stacked, that holds widget, so that its layout has given it a place.
void bringForward(QWidget* widget)
{
    // `child` always trails `up` by one level, so `indexOf(child)` asks whether this stack holds
    // the page on the path down to `widget`. Each enclosing stack on the way up is switched, from
    // the innermost outward.
    QWidget* child = widget;
    for (QWidget* up = widget->parentWidget(); up; child = up, up = up->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(up);
        // Ancestors that are not stacks are passed over. So are stacks whose direct page is not on
        // the path.
        if (!stack || stack->indexOf(child) < 0)
            continue;
        // A tab widget's pages lie in a stack of its own: the tab is chosen, and the bar follows.
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
    // Letting pending events run makes the newly current pages lay out before the caller reads any
    // geometry.
    QCoreApplication::processEvents();
}

/// Why the title of box does not fit its place (empty when it fits): wholly inside the box, as
/// wide and high as the text in the box's font, clear of the frame's top line and above every
/// control of the box.
QString titleFault(QGroupBox* box)
{
    // Done first: a box on a page that is not current may not have its final size yet, and the
    // rectangles below would be measured on stale geometry.
    bringForward(box);
    // The option carries the box's own title, alignment, font state and sub-controls, so
    // `subControlRect` reports the label and frame rectangles for the same inputs the box is drawn
    // with.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    QStyle* style = box->style();
    const QRect label = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    const QRect frame = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, box);
    const QFontMetrics metrics = box->fontMetrics();
    QString title = box->title();
    // Mnemonic ampersands are not drawn, so they are removed before measuring; "&Skins" is
    // measured as "Skins". The same stripped title names the box in the message.
    title.remove(QLatin1Char('&'));
    // Every fault message starts with the title and the label rectangle, so a failure shows where
    // the style placed it.
    const QString where = QStringLiteral("\"%1\" at %2,%3 %4x%5: ")
                              .arg(title)
                              .arg(label.x())
                              .arg(label.y())
                              .arg(label.width())
                              .arg(label.height());
    // The checks run in order and the first one that fails is returned, so a label outside the box
    // is never reported as too small as well.
    if (!box->rect().contains(label))
        return where + QStringLiteral("outside the box of %1x%2").arg(box->width()).arg(box->height());
    // The label must be at least as wide as the stripped title's advance and as high as one line
    // of the box's font.
    if (label.width() < metrics.horizontalAdvance(title) || label.height() < metrics.height())
        return where + QStringLiteral("smaller than its text");
    // The label counts as crossed only when the frame's top line falls strictly inside it. For
    // example, a label spanning y 0 to 18 with the frame top at 9 fails, while a frame top at 18
    // or below passes.
    if (label.top() < frame.top() && label.bottom() > frame.top())
        return where + QStringLiteral("crossed by the frame at %1").arg(frame.top());
    // Only direct children that are shown within the box are compared. A child whose top edge is
    // at or above the label's bottom row would overlap the title.
    for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisibleTo(box) && child->geometry().top() <= label.bottom())
            return where + QStringLiteral("over %1 at %2").arg(child->objectName()).arg(child->geometry().top());
    }
    // An empty string is what the caller treats as a fit.
    return QString();
}

} // namespace

/// With a large bold menu and dialog font and the skin the program starts with, every group
/// box's title has its own room, and the captions named here are shown whole.
class TestChosenFontFits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void groupTitlesAndCaptionsFit_data();
    void groupTitlesAndCaptionsFit();

private:
    // Rebuilt for every test function by `init` and released in `cleanup`, so each row starts with
    // a fresh main window.
    std::unique_ptr<test::MainFixture> m_fixture;
};

using Opener = std::function<QWidget*(TFMain&)>;
// Registers the `std::function` type so QTest data columns can hold it and `QFETCH` can read it
// back.
Q_DECLARE_METATYPE(Opener)

void TestChosenFontFits::initTestCase()
{
    QCoreApplication::setApplicationName(ProductTitle);
}

// The font and skin globals are set before the main window is shown. The comparisons after `show`
// confirm that showing applied them to the application, so every window the rows open inherits the
// 16-point bold font.
void TestChosenFontFits::init()
{
    m_fixture = std::make_unique<test::MainFixture>();
    QVERIFY(m_fixture->isValid());
    // The same folder is handed to `Skins::apply` in `cleanup`.
    SharedFilesDir = QStringLiteral(QM_SOURCE_DIR "/data");
    WFontName = QStringLiteral("DejaVu Sans");
    WFontSize = 16;
    WFontStyle = 1;  // bold
    MainSkin = QStringLiteral("Blue Glow");
    m_fixture->windows->main->show();
    QCOMPARE(kit::Skins::current().name, QStringLiteral("Blue Glow"));
    QCOMPARE(QApplication::font().pointSize(), 16);
    QVERIFY(QApplication::font().bold());

    QDir().mkpath(m_fixture->home.path() + QStringLiteral("/decks"));
    const QString deck = m_fixture->home.path() + QStringLiteral("/decks/words.qzs");
    // A two-pair deck gives windows that need an open deck, such as statistics and the editor,
    // something to show.
    test::writeFile(deck, "[Quizmark]\r\nIntroAudio=\r\nQ1=q1\r\nA1=a1\r\nQ2=q2\r\nA2=a2\r\n");
    WarningDlgEnable = QStringLiteral("1011111111");  // no plain-format warning
    DeckPath = deck;
    StartFromBeginning = 1;
    m_fixture->windows->main->InitQZSFile();
    QVERIFY(DeckOpen);
}

void TestChosenFontFits::cleanup()
{
    // The fixture and its windows go first. Then the skin is set back to none, so later tests do
    // not start with this one's skin.
    m_fixture.reset();
    kit::Skins::apply(SharedFilesDir, kit::Skins::none());
}

void TestChosenFontFits::groupTitlesAndCaptionsFit_data()
{
    // Each row names the opener, the titles of group boxes to measure, and the object names of
    // buttons whose captions must fit.
    QTest::addColumn<Opener>("open");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("captions");

    // Windows made with `new` here are deleted by the test function at the end of the row.
    // `WA_DeleteOnClose` only matters if something closes them first.
    QTest::newRow("file statistics") << Opener([](TFMain& main) -> QWidget* {
        auto* stats = new TFStats(&main);
        stats->setAttribute(Qt::WA_DeleteOnClose);
        stats->show();
        return stats;
    }) << QStringList{QStringLiteral("Deck Information"), QStringLiteral("History Mode Status"),
                      QStringLiteral("Correct/Incorrect Over Time")}
                                     << QStringList{};
    QTest::newRow("options") << Opener([](TFMain& main) -> QWidget* {
        auto* options = new TFOptionsDlg({}, nullptr, &main);
        options->setAttribute(Qt::WA_DeleteOnClose);
        options->FormShow();
        options->show();
        return options;
    }) << QStringList{QStringLiteral("Auto Pilot"), QStringLiteral("Skins")}
                             << QStringList{};
    QTest::newRow("editor") << Opener([](TFMain& main) -> QWidget* {
        // The editor is the program's global `FEditor`, opened through the main window's command.
        // It is not deleted at the end of the row.
        main.EditFileInQMClick();
        return FEditor;
    }) << QStringList{QStringLiteral("Text for Question")}
                            << QStringList{};
    QTest::newRow("find") << Opener([](TFMain& main) -> QWidget* {
        FFind = new TFFind;  // the one instance, as the program's start makes it
        main.EditFileInQMClick();
        // The find window is reached through the editor's button, as a user opens it. The opener
        // returns the global that was just set.
        QTest::mouseClick(FEditor->BBFind, Qt::LeftButton);
        return FFind;
    }) << QStringList{QStringLiteral("Direction")}
                          << QStringList{QStringLiteral("BBReplace"), QStringLiteral("BBNextPair")};
    QTest::newRow("answer") << Opener([](TFMain&) -> QWidget* {
        // The grading buttons under the answer, at the answer window's size on a 1024 x 768 screen.
        FAnswer->DE->show();
        // Which of the answer window's panels is visible changes where the grading buttons go.
        // `FormResize` is then called directly, so the layout for 610 × 390 is in place before any
        // caption is measured.
        FAnswer->MC->hide();
        FAnswer->resize(610, 390);
        FAnswer->show();
        FAnswer->FormResize();
        return FAnswer;
    }) << QStringList{}
                            << QStringList{QStringLiteral("BBDisable1"), QStringLiteral("BBAddToList1"),
                                           QStringLiteral("BBCorrect")};
    QTest::newRow("student id") << Opener([](TFMain& main) -> QWidget* {
        auto* id = new TFTestID(&main);
        id->setAttribute(Qt::WA_DeleteOnClose);
        id->show();
        return id;
    }) << QStringList{}
                                << QStringList{QStringLiteral("BitBtn1"), QStringLiteral("BitBtn2")};
}

void TestChosenFontFits::groupTitlesAndCaptionsFit()
{
    QFETCH(Opener, open);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, captions);
    // The script is in place before the opener runs, so it sees any dialog the window raises. Its
    // `done()` is checked as the row's last step.
    kit::DialogScript script;
    QWidget* window = open(*m_fixture->windows->main);
    QVERIFY(window && window->isVisible());
    QCoreApplication::processEvents();

    for (const QString& title : groups) {
        QGroupBox* box = nullptr;
        // Titles are compared with ampersands removed. If two boxes share a title, the last one
        // found is measured.
        for (QGroupBox* candidate : window->findChildren<QGroupBox*>())
            if (candidate->title().remove(QLatin1Char('&')) == title)
                box = candidate;
        QVERIFY2(box, qPrintable(title));
        const QString fault = titleFault(box);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    for (const QString& name : captions) {
        auto* button = window->findChild<QPushButton*>(name);
        QVERIFY2(button && button->isVisible(), qPrintable(name));
        QString text = button->text();
        text.remove(QLatin1Char('&'));
        // Only the caption's advance is compared with the button width; margins and padding are
        // not part of the check.
        QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(text),
                 qPrintable(QStringLiteral("%1 is %2 wide").arg(text).arg(button->width())));
        // Wholly inside the window, not cut by the edge of the panel that holds it.
        const QRect inWindow(button->mapTo(window, QPoint(0, 0)), button->size());
        QVERIFY2(window->rect().contains(inWindow), qPrintable(text));
        QVERIFY2(button->parentWidget()->rect().contains(button->geometry()), qPrintable(text));
    }
    // The window's title is shown whole in its title bar.
    if (window->objectName() == QLatin1String("TFTestID")) {
        QFont bold = window->font();
        bold.setBold(true);
        QVERIFY(window->width() >= QFontMetrics(bold).horizontalAdvance(window->windowTitle()));
    }
    // The global is cleared before the delete so it never points at a freed window.
    if (window == FFind)
        FFind = nullptr;
    // `FAnswer` and `FEditor` belong to the program and outlive the row; every other window was
    // made by its opener and is deleted here.
    if (window != FAnswer && window != FEditor)
        delete window;
    QVERIFY2(script.done(), qPrintable(script.why()));
}

QM_TEST_MAIN(TestChosenFontFits)
#include "tst_ChosenFontFits.moc"
