#include "editor/TFEditor.h"

#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "editor/EditorHooks.h"
#include "editor/TFCopyPair.h"
#include "kit/AtomicFile.h"
#include "kit/DialogScript.h"
#include "tests/TestMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

using namespace qm;

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString plainCaption()
{
    return QApplication::applicationDisplayName().isEmpty() ? QApplication::applicationName()
                                                            : QApplication::applicationDisplayName();
}

} // namespace

class TestEditorNavigate : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void previousAndNext_data();
    void previousAndNext();
    void goToPair_data();
    void goToPair();
    void goToPairByEnter();
    void copyDialogLocation_data();
    void copyDialogLocation();
    void copyDialogStartsWithoutTarget();
    void copyCommandsThatChangeNothing_data();
    void copyCommandsThatChangeNothing();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TFEditor> m_editor;
    /// Opens a deck of `pairs` pairs and shows the editor on pair `current`.
    void openDeck(int pairs, int current);
};

void TestEditorNavigate::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    ResetProgramState();
    FreePairData();
    ClearDeckDocuments();
    Today = 20261212;
    ProgramSettingsPath = m_dir->filePath(QStringLiteral("QUIZMARK.INI"));
    ResetSettingsCache();
    SharedFilesDir = m_dir->filePath(QStringLiteral("shared"));
    EditorHooks = EditorHooksSet{};
}

void TestEditorNavigate::cleanup()
{
    m_editor.reset();
    FEditor = nullptr;
    FreePairData();
    ClearDeckDocuments();
}

void TestEditorNavigate::openDeck(int pairs, int current)
{
    QByteArray source = "[Quizmark]\r\nIntroAudio=\r\n";
    for (int n = 1; n <= pairs; ++n)
        source += "Q" + QByteArray::number(n) + "=q" + QByteArray::number(n) + "\r\nA" + QByteArray::number(n) +
                  "=a" + QByteArray::number(n) + "\r\n";
    const QString path = m_dir->filePath(QStringLiteral("deck.qzs"));
    writeBytes(path, source);
    DeckPath = path;
    FileKind = fkSource;
    DeckSettingsPath = CompanionPathFor(path);
    StatsFilePath = DeckSettingsPath;
    NewDeckSettings = true;
    HighRange = qMin(3, pairs);
    QVERIFY(WriteFileOptions(false));
    LoadStatus = lsOK;
    QVERIFY(LoadQZSFile());
    NewDeckSettings = false;
    DeckOpen = true;
    CurrentPairNo = current;
    SavedPairNo = current;
    m_editor = std::make_unique<TFEditor>();
    FEditor = m_editor.get();
    m_editor->show();
    QVERIFY(m_editor->isVisible());
}

void TestEditorNavigate::previousAndNext_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("next");
    QTest::addColumn<int>("pair");
    QTest::addColumn<bool>("downEnabled");
    QTest::addColumn<bool>("upEnabled");
    QTest::newRow("next from 2") << 2 << true << 3 << true << true;
    QTest::newRow("next to the last") << 4 << true << 5 << true << false;
    QTest::newRow("next on the last") << 5 << true << 5 << true << false;
    QTest::newRow("previous from 3") << 3 << false << 2 << true << true;
    QTest::newRow("previous to the first") << 2 << false << 1 << false << true;
    QTest::newRow("previous on the first") << 1 << false << 1 << false << true;
}

void TestEditorNavigate::previousAndNext()
{
    QFETCH(int, start);
    QFETCH(bool, next);
    openDeck(5, start);
    // As the load leaves them for the shown pair.
    m_editor->BBDown->setEnabled(start > 1);
    m_editor->BBUp->setEnabled(start < 5);
    kit::DialogScript script;
    QTest::mouseClick(next ? m_editor->BBUp : m_editor->BBDown, Qt::LeftButton);
    QTEST(CurrentPairNo, "pair");
    QVERIFY(m_editor->isVisible());
    QTEST(m_editor->BBDown->isEnabled(), "downEnabled");
    QTEST(m_editor->BBUp->isEnabled(), "upEnabled");
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestEditorNavigate::goToPair_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("pair");
    QTest::newRow("valid") << QStringLiteral("4") << 4;
    QTest::newRow("last") << QStringLiteral("5") << 5;
    QTest::newRow("zero") << QStringLiteral("0") << 2;
    QTest::newRow("past the end") << QStringLiteral("6") << 2;
    QTest::newRow("negative") << QStringLiteral("-1") << 2;
    QTest::newRow("not a number") << QStringLiteral("x") << 2;
}

void TestEditorNavigate::goToPair()
{
    QFETCH(QString, typed);
    QFETCH(int, pair);
    openDeck(5, 2);
    kit::DialogScript script;
    if (pair == 2)
        script.answer(QStringLiteral("Error"));
    m_editor->EGoToPair->setText(typed);
    QTest::mouseClick(m_editor->BBGoToPair, Qt::LeftButton);
    QCOMPARE(CurrentPairNo, pair);
    QVERIFY(m_editor->isVisible());
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (pair == 2)
        QCOMPARE(script.lastText(QStringLiteral("Error")),
                 QStringLiteral("You must enter a valid Pair Number in the edit box"));
}

void TestEditorNavigate::goToPairByEnter()
{
    openDeck(5, 1);
    kit::DialogScript script;
    QTest::keyClicks(m_editor->EGoToPair, QStringLiteral("3"));
    QTest::keyClick(m_editor->EGoToPair, Qt::Key_Return);
    QCOMPARE(CurrentPairNo, 3);
    QCOMPARE(m_editor->EGoToPair->text(), QString());
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestEditorNavigate::copyDialogLocation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("target");  // 0: refused, the dialog stays
    QTest::newRow("first") << QStringLiteral("1") << 1;
    QTest::newRow("after the last") << QStringLiteral("6") << 6;
    QTest::newRow("too far") << QStringLiteral("7") << 0;
    QTest::newRow("zero") << QStringLiteral("0") << 0;
    QTest::newRow("not a number") << QStringLiteral("x") << 0;
}

void TestEditorNavigate::copyDialogLocation()
{
    QFETCH(QString, typed);
    QFETCH(int, target);
    TFCopyPair dialog(5);
    dialog.FormShow();
    dialog.show();
    QVERIFY(!dialog.BCopyToDeckLocation->isEnabled());
    QTest::keyClicks(dialog.Edit1, typed);
    QVERIFY(dialog.BCopyToDeckLocation->isEnabled());
    kit::DialogScript script;
    if (target == 0)
        script.answer(plainCaption());
    QTest::mouseClick(dialog.BCopyToDeckLocation, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(dialog.CopyTarget, target);
    QCOMPARE(dialog.isVisible(), target == 0);
    if (target == 0)
        QCOMPARE(script.lastText(plainCaption()),
                 QStringLiteral("Please enter a numerical location greater than 0 and less than 5"));
    else
        QCOMPARE(dialog.result(), int(TFCopyPair::mrCancel));
}

void TestEditorNavigate::copyDialogStartsWithoutTarget()
{
    // A location typed and accepted, then the next use closed by the title bar: nothing is copied.
    openDeck(5, 2);
    kit::DialogScript script;
    script.modal(QStringLiteral("Copy Current Pair To..."), [](QDialog* form) {
        auto* dialog = static_cast<TFCopyPair*>(form);
        dialog->Edit1->setText(QStringLiteral("4"));
        dialog->BCopyToDeckLocationClick();
        return dialog->result();
    });
    script.modal(QStringLiteral("Copy Current Pair To..."), [](QDialog* form) {
        auto* dialog = static_cast<TFCopyPair*>(form);
        [&] { QCOMPARE(dialog->CopyTarget, 0); }();
        return int(QDialog::Rejected);
    });
    m_editor->CopyTarget = 0;
    TFCopyPair first(5);
    first.setWindowTitle(QStringLiteral("Copy Current Pair To..."));
    QCOMPARE(first.ShowModal(), int(TFCopyPair::mrCancel));
    QCOMPARE(first.CopyTarget, 4);
    const int rows = DeckTable->rows;
    QTest::mouseClick(m_editor->BBCopyPairTo, Qt::LeftButton);
    QCOMPARE(DeckTable->rows, rows);
    QCOMPARE(m_editor->CopyTarget, 0);
    QCOMPARE(CurrentPairNo, 2);
    QVERIFY2(script.done(), qPrintable(script.why()));
}

void TestEditorNavigate::copyCommandsThatChangeNothing_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("result");    // the dialog's result, -1: no dialog
    QTest::addColumn<QString>("typed"); // a location accepted before the dialog closes
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("move the last pair to the next position")
        << true << 5 << 5 << int(TFCopyPair::mrYes) << QString() << QStringLiteral("plain")
        << QStringLiteral("Pair 5 is already at the end of the study file.");
    QTest::newRow("copy to the location after the last")
        << false << 5 << 2 << int(TFCopyPair::mrCancel) << QStringLiteral("6") << QStringLiteral("plain")
        << QStringLiteral("Please use the At End Of Deck button rather than the numbered deck location to copy a "
                          "pair to the end of the deck.");
    QTest::newRow("move to the location after the last")
        << true << 5 << 2 << int(TFCopyPair::mrCancel) << QStringLiteral("6") << QString() << QString();
    QTest::newRow("cancel") << false << 5 << 2 << int(TFCopyPair::mrCancel) << QString() << QString() << QString();
    QTest::newRow("move in a deck of two")
        << true << 2 << 1 << -1 << QString() << QStringLiteral("Warning")
        << QStringLiteral("Pairs cannot be deleted if less than three pairs will remain.");
}

void TestEditorNavigate::copyCommandsThatChangeNothing()
{
    QFETCH(bool, move);
    QFETCH(int, pairs);
    QFETCH(int, current);
    QFETCH(int, result);
    QFETCH(QString, typed);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    openDeck(pairs, current);
    kit::DialogScript script;
    if (result >= 0) {
        script.modal(move ? QStringLiteral("Move Current Pair To...") : QStringLiteral("Copy Current Pair To..."),
                     [&](QDialog* form) {
                         auto* dialog = static_cast<TFCopyPair*>(form);
                         if (!typed.isEmpty()) {
                             dialog->Edit1->setText(typed);
                             dialog->BCopyToDeckLocationClick();
                         }
                         return result;
                     });
    }
    const QString shownCaption = caption == QLatin1String("plain") ? plainCaption() : caption;
    if (!caption.isEmpty())
        script.answer(shownCaption);
    QTest::mouseClick(move ? m_editor->BBMovePairTo : m_editor->BBCopyPairTo, Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.why()));
    if (!caption.isEmpty())
        QCOMPARE(script.lastText(shownCaption), text);
    QCOMPARE(DeckTable->rows, pairs);
    QCOMPARE(CurrentPairNo, current);
}

QM_TEST_MAIN(TestEditorNavigate)
#include "tst_EditorNavigate.moc"
