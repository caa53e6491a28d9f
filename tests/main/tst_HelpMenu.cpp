/*
 * Tests the Help menu commands. `init` resets program state, points the app data folder at a
 * temporary directory and installs a shell runner that records each requested program and returns
 * `m_shellResult`. Help items must load their page in the help window without calling the shell.
 * Web and mail items must hand one URL to the runner, and when the runner returns -1 they must
 * show a message with the application title as caption. `DialogScript` answers the message boxes
 * and modal dialogs these commands raise, and `cleanup` removes the runner.
 */
#include "core/Globals.h"
#include "main/HelpTopics.h"
#include "kit/base/DialogScript.h"
#include "kit/widgets/Help.h"
#include "kit/base/Shell.h"
#include "main/HelpMenu.h"
#include "main/ProductTexts.h"
#include "main/TFAbout.h"
#include "tests/TestMain.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrlQuery>

using namespace qm;
using namespace qm::kit;

// The Help menu: help pages through the help window, web pages and mail through the shell layer
// (answered by a test runner, so no browser or mail client starts).
class TestHelpMenu : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void helpItemsShowTheirPage_data();
    void helpItemsShowTheirPage();
    void everyHelpContextHasAPage();
    void missingAppDataFolderShowsNoHelp();
    void shellItems_data();
    void shellItems();
    void failedOpenGivesMessage_data();
    void failedOpenGivesMessage();
    void tellAFriend();
    void aboutBox();
    void aboutIconsOpenTheWebSite();
    void unknownItemIsNotHandled();

private:
    // Programs the shell runner received, in call order; an empty list proves a command never
    // reached the shell.
    QStringList m_opened;
    // Value the runner returns; 0 is the success case, and the tests set -1 to force the failure
    // message path.
    int m_shellResult = 0;
    // One temporary folder for the whole test object: `init` reuses it, so files left by one test
    // can be seen by the next.
    QTemporaryDir m_appData;
};

void TestHelpMenu::init()
{
    // Runs first so globals set by an earlier test, such as a changed `AppDataDir`, do not leak
    // into this one.
    ResetProgramState();
    SetProductStrings();
    QVERIFY(m_appData.isValid());
    AppDataDir = m_appData.path();
    // Help and product data are read from the source tree's data folder, so no installed copy is
    // needed.
    SharedFilesDir = QStringLiteral(QM_SOURCE_DIR) + QStringLiteral("/data");
    m_opened.clear();
    m_shellResult = 0;
    // The lambda captures `this`, so `cleanup` must clear it before the test object could be gone.
    Shell::setRunnerForTests([this](const Shell::Request& request) {
        m_opened << request.program;
        return m_shellResult;
    });
}

void TestHelpMenu::cleanup()
{
    Shell::setRunnerForTests({});
}

void TestHelpMenu::helpItemsShowTheirPage_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("page");
    QTest::newRow("contents") << "HelpContents" << "index.html";
    QTest::newRow("tutorial") << "HelpTutorial" << "tutorial.html";
    QTest::newRow("efficient") << "HelpImproveEffectiveness" << "efficient-study.html";
    QTest::newRow("other products") << "HelpOtherProducts" << "other-products.html";
}

void TestHelpMenu::helpItemsShowTheirPage()
{
    QFETCH(QString, item);
    QFETCH(QString, page);
    // A true return means the command was handled; the empty `m_opened` below shows help pages
    // never go through the shell.
    QVERIFY(HelpMenuCommand(item));
    QVERIFY(Help::window());
    QCOMPARE(Help::window()->source().fileName(), page);
    QVERIFY(m_opened.isEmpty());
}

void TestHelpMenu::everyHelpContextHasAPage()
{
    // Every listed context needs both a page name and a successful show; the context number is
    // printed on failure to name the one missing.
    for (int context : {hcContents, hcPairOrder, hcTutorial, hcOptions, hcEditor, hcPrintTables, hcQuestionWindow,
                        hcOtherProducts, hcOptionsColors, hcOptionsView, hcStudyModes, hcOptionsFolders,
                        hcImproveEffectiveness, hcFindReplace, hcPrintCards, hcFolderPicker}) {
        QVERIFY2(!Help::pageFor(context).isEmpty(), qPrintable(QString::number(context)));
        QVERIFY2(ShowHelpTopic(context), qPrintable(QString::number(context)));
    }
    // These two constants are separate from the hc contexts above and must also open a page.
    QVERIFY(ShowHelpTopic(HelpCtxTutorial));
    QVERIFY(ShowHelpTopic(HelpCtxOtherProducts));
}

void TestHelpMenu::missingAppDataFolderShowsNoHelp()
{
    // Shows print-cards first so the help window holds a known page before `AppDataDir` is pointed
    // at a folder that does not exist.
    QVERIFY(ShowHelpTopic(hcPrintCards));
    AppDataDir = m_appData.filePath(QStringLiteral("gone"));
    DialogScript script;
    script.answer(QStringLiteral("Error"));
    // Still returns true (handled), but it raises an "Error" message and the window stays on
    // print-cards.html instead of moving to the tutorial.
    QVERIFY(HelpMenuCommand(QStringLiteral("HelpTutorial")));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(Help::window()->source().fileName(), QStringLiteral("print-cards.html"));
}

void TestHelpMenu::shellItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("opened");
    QTest::newRow("web site") << "HelpVisitWebSite" << MakerWebAddress;
    QTest::newRow("check version") << "HelpCheckVersion" << MakerWebAddress + QStringLiteral("pages/qmprobs.htm");
    QTest::newRow("study decks") << "HelpDownloadStudyDecks" << MakerWebAddress + QStringLiteral("pages/qmusers.htm");
    QTest::newRow("skins") << "HelpDownloadAdditionalSkins" << MakerWebAddress + QStringLiteral("pages/skins.htm");
    // Mail items go through the same runner as web pages, as a mailto URL whose subject has its
    // spaces encoded as %20.
    QTest::newRow("support mail") << "HelpTechSupport"
                                  << QStringLiteral("mailto:") + MakerSupportAddress +
                                         QStringLiteral("?subject=Support%20Request");
    QTest::newRow("update mail") << "HelpUpdateEmail"
                                 << QStringLiteral("mailto:") + MakerSalesAddress +
                                        QStringLiteral("?subject=E-mail%20Update%20Request");
}

void TestHelpMenu::shellItems()
{
    QFETCH(QString, item);
    QFETCH(QString, opened);
    QVERIFY(HelpMenuCommand(item));
    QCOMPARE(m_opened, QStringList{opened});
}

void TestHelpMenu::failedOpenGivesMessage_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("message");
    const QString web = QStringLiteral("Quizmark cannot automatically access your web browser.  Please visit us on the "
                                       "web at ") +
                        MakerWebAddress;
    // The web site and skins items share one failure text, ending with the web address.
    QTest::newRow("web site") << "HelpVisitWebSite" << web;
    QTest::newRow("skins") << "HelpDownloadAdditionalSkins" << web;
    QTest::newRow("support") << "HelpTechSupport"
                             << QStringLiteral("Quizmark cannot automatically access your e-mail client.  Please e-mail "
                                               "your support request to ") +
                                    MakerSupportAddress;
    QTest::newRow("update") << "HelpUpdateEmail"
                            << QStringLiteral("Quizmark cannot automatically access your e-mail client.  Please e-mail "
                                              "your e-mail update request to ") +
                                   MakerSalesAddress;
}

void TestHelpMenu::failedOpenGivesMessage()
{
    QFETCH(QString, item);
    QFETCH(QString, message);
    // Makes the runner report failure; the command still returns true, and the message is compared
    // with the full expected text.
    m_shellResult = -1;
    const QString caption = kit::Dialogs::applicationTitle();
    DialogScript script;
    script.answer(caption);
    QVERIFY(HelpMenuCommand(item));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.lastText(caption), message);
}

void TestHelpMenu::tellAFriend()
{
    // First call succeeds: one mailto URL with no recipient, the product subject and a body that
    // ends with the web address; the second call fails and must show a message.
    FileTellAFriend();
    QCOMPARE(m_opened.size(), 1);
    const QUrl url(m_opened.first());
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    QVERIFY(url.path().isEmpty());
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Quizmark Study Aid"));
    QVERIFY(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded).endsWith(MakerWebAddress));

    m_shellResult = -1;
    const QString caption = kit::Dialogs::applicationTitle();
    DialogScript script;
    script.answer(caption);
    FileTellAFriend();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(script.lastText(caption),
             QStringLiteral("Quizmark cannot automatically access your e-mail client.  Please e-mail your friend about "
                            "Quizmark using your regular e-mail procedure."));
}

void TestHelpMenu::aboutBox()
{
    DialogScript script;
    // The caption ends in a space and must match exactly, or the script never sees the dialog.
    script.modal(QStringLiteral("About Quizmark Learner "), [](QDialog*) { return int(QDialog::Accepted); });
    QVERIFY(HelpMenuCommand(QStringLiteral("HelpAbout")));
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestHelpMenu::aboutIconsOpenTheWebSite()
{
    TFAbout about;
    // Each double-click opens the web site once, so two clicks give two identical entries.
    QTest::mouseDClick(about.Image1, Qt::LeftButton);
    QTest::mouseDClick(about.Image4, Qt::LeftButton);
    QCOMPARE(m_opened, QStringList({MakerWebAddress, MakerWebAddress}));
}

void TestHelpMenu::unknownItemIsNotHandled()
{
    // An item this menu does not handle returns false and makes no shell call.
    QVERIFY(!HelpMenuCommand(QStringLiteral("HelpOpenStartupTips")));
    QVERIFY(m_opened.isEmpty());
}

QM_TEST_MAIN(TestHelpMenu)
#include "tst_HelpMenu.moc"
