#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/Globals.h"
#include "editor/EditorHooks.h"
#include "editor/TFEditor.h"
#include "kit/base/Clock.h"
#include "kit/base/DialogScript.h"
#include "kit/base/IniFile.h"
#include "kit/widgets/RichEdit.h"
#include "kit/widgets/SpellDialogs.h"
#include "tests/TestFiles.h"
#include "tests/TestMain.h"
#include "tests/fakes/FakeDictionary.h"

#include <QFile>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <memory>

using namespace qm;
using kit::MsgResult;

namespace {

QStringList strings(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* item : list)
        result << QString::fromUtf8(item);
    return result;
}

/// Answers the spell check's dialogs and writes down what happened, in order: "word@page" for
/// each word asked about (with the page shown while asking), "ask" for the question whether to
/// go on, "end" for the end message. The check dialog is answered Ignore, or Cancel at the word
/// numbered cancelAt (from 0); the question gets continueAnswer.
class SpellRecorder {
public:
    SpellRecorder(TFEditor* editor, MsgResult continueAnswer, int cancelAt)
    {
        m_previous = kit::Dialogs::setHandler([=, this](const kit::DialogRequest& request, QDialog* form) {
            kit::DialogAnswer answer;
            if (request.kind == kit::DialogRequest::Kind::Modal && request.caption == QStringLiteral("Check Spelling")) {
                auto* dialog = qobject_cast<kit::SpellCheckDialog*>(form);
                // The word asked about is the one selected in its box.
                bool selected = false;
                for (kit::RichEdit* box : editor->pairBoxes())
                    selected = selected || box->textCursor().selectedText() == dialog->word();
                events << dialog->word() + QLatin1Char('@') + QString::number(editor->Notebook->currentIndex()) +
                              (selected ? QString() : QStringLiteral(" (not selected)"));
                answer.modalResult = m_words++ == cancelAt ? int(kit::SpellChoice::Cancel)
                                                             : int(kit::SpellChoice::Ignore);
            } else if (request.caption == QStringLiteral("Continue Spelling Check?") &&
                       request.text == QStringLiteral("Spell check all Editor panels?") &&
                       request.buttons == kit::MsgButtons::YesNo) {
                events << QStringLiteral("ask");
                answer.result = continueAnswer;
            } else if (request.caption == QStringLiteral("Spell Check")) {
                events << QStringLiteral("end");
                answer.result = MsgResult::Ok;
            } else {
                events << QStringLiteral("unexpected: ") + request.caption + QStringLiteral(": ") + request.text;
            }
            return answer;
        });
    }
    ~SpellRecorder() { kit::Dialogs::setHandler(std::move(m_previous)); }
    SpellRecorder(const SpellRecorder&) = delete;
    SpellRecorder& operator=(const SpellRecorder&) = delete;

    QStringList events;

private:
    kit::Dialogs::Handler m_previous;
    int m_words = 0;
};

} // namespace

/// The pair editor's "Spell Check Pair" with a dictionary that knows every word but those
/// beginning with "x": which boxes are checked in which order from each page, and where the
/// check stops.
class TestEditorSpell : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void boxOrderFromEachPage_data();
    void boxOrderFromEachPage();
    void correctionMarksThePairEdited();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TFEditor> m_editor;
};

void TestEditorSpell::init()
{
    ResetProgramState();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    test::usePrivateHome(m_dir->path());
    SharedFilesDir = m_dir->path() + QStringLiteral("/shared");
    kit::Clock::setForTests(QDateTime(QDate(2024, 1, 7), QTime(12, 0)));
    const QString deck = m_dir->filePath(QStringLiteral("kinds.qzs"));
    QVERIFY(QFile::copy(QStringLiteral(QM_FIXTURES_DIR "/editor/kinds.qzs"), deck));
    QFile(deck).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    DeckPath = deck;
    DeckDir = m_dir->path() + QLatin1Char('/');
    FileKind = fkSource;
    DeckSettingsPath = CompanionPathFor(deck);
    StatsFilePath = DeckSettingsPath;
    NewDeckSettings = true;
    WriteFileOptions(false);
    LoadStatus = lsOK;
    QVERIFY(LoadQZSFile());
    DeckOpen = true;
    EditorHooks = {};
    PlainFormatWarningDue = false;
    m_editor = std::make_unique<TFEditor>();
    FEditor = m_editor.get();
    QVERIFY(m_editor->Speller);
    QCOMPARE(m_editor->Speller->dictionaryFolder(), SharedFilesDir + QStringLiteral("/dictionaries"));
    m_editor->Speller->setDictionary(std::make_unique<test::XWordsDictionary>());

    // Pair 2 is a multiple-choice pair; one misspelt word in a box of each group's first two
    // (its fill-in boxes are switched off).
    CurrentPairNo = 2;
    AddingPair = false;
    m_editor->show();
    QVERIFY(!m_editor->PairLoading);
    m_editor->QMemo->setPlainText(QStringLiteral("Which xquestion is this?"));
    m_editor->EMC[0]->setPlainText(QStringLiteral("red xchoice"));
    m_editor->AMemo->setPlainText(QStringLiteral("The xanswer."));
    m_editor->EFIB[0]->setPlainText(QStringLiteral("xfib"));
    m_editor->EH[0]->setPlainText(QStringLiteral("A xhint"));
    m_editor->ECMT[0]->setPlainText(QStringLiteral("A xcomment"));
}

void TestEditorSpell::cleanup()
{
    DeckOpen = false;
    m_editor.reset();
    FEditor = nullptr;
    EditorHooks = {};
    kit::Clock::setForTests({});
}

void TestEditorSpell::boxOrderFromEachPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("continueAnswer");
    QTest::addColumn<int>("cancelAt");
    QTest::addColumn<QStringList>("events");
    const int yes = int(MsgResult::Yes);
    const int no = int(MsgResult::No);
    const QStringList q = strings({"xquestion@0", "xchoice@0"});
    // The fill-in boxes of a multiple-choice pair are switched off: "xfib" is passed over.
    const QStringList a = strings({"xanswer@1"});
    const QStringList hc = strings({"xhint@3", "xcomment@3"});
    const QStringList ask{QStringLiteral("ask")};
    const QStringList end{QStringLiteral("end")};
    QTest::newRow("question page, go on") << 0 << yes << -1 << q + ask + a + hc + end;
    QTest::newRow("question page, No stops") << 0 << no << -1 << q + ask + end;
    QTest::newRow("answer page, go on") << 1 << yes << -1 << a + ask + hc + q + end;
    QTest::newRow("answer page, No stops") << 1 << no << -1 << a + ask + end;
    QTest::newRow("files page asks nothing") << 2 << yes << -1 << hc + q + a + end;
    QTest::newRow("hints page, go on") << 3 << yes << -1 << hc + ask + q + a + end;
    QTest::newRow("hints page, No stops") << 3 << no << -1 << hc + ask + end;
    QTest::newRow("table view asks nothing") << 4 << yes << -1 << q + a + hc + end;
    QTest::newRow("quick deck asks nothing") << 5 << yes << -1 << q + a + hc + end;
    // Cancel stops the rest of its own group and every later group, without the end message.
    QTest::newRow("cancel in the first box") << 0 << yes << 0 << QStringList{QStringLiteral("xquestion@0")};
    QTest::newRow("cancel after going on") << 0 << yes << 2 << q + ask + QStringList{QStringLiteral("xanswer@1")};
    QTest::newRow("cancel in the middle group") << 4 << yes << 2 << q + a;
}

void TestEditorSpell::boxOrderFromEachPage()
{
    QFETCH(int, page);
    QFETCH(int, continueAnswer);
    QFETCH(int, cancelAt);
    QFETCH(QStringList, events);
    m_editor->Notebook->setCurrentIndex(page);
    SpellRecorder recorder(m_editor.get(), MsgResult(continueAnswer), cancelAt);
    QTest::mouseClick(m_editor->BBSpellPair, Qt::LeftButton);
    QCOMPARE(recorder.events, events);
    // The check ends on the page it started on, with no word left selected.
    QCOMPARE(m_editor->Notebook->currentIndex(), page);
    QCOMPARE(SpellStartPage, page);
    for (kit::RichEdit* box : m_editor->pairBoxes())
        QVERIFY2(!box->textCursor().hasSelection(), qPrintable(box->objectName()));
    QVERIFY(!m_editor->Speller->inSequence());
}

// A word changed in the check is an edit of the pair like a typed one: the editor saves it, and
// the QuickDeck copy of the question follows.
void TestEditorSpell::correctionMarksThePairEdited()
{
    m_editor->Speller->setDictionary(std::make_unique<test::FakeDictionary>(
        strings({"which", "is", "this", "red", "green", "blue", "the", "a", "question"}),
        QHash<QString, QStringList>{{QStringLiteral("xquestion"), strings({"question"})}}));
    m_editor->Notebook->setCurrentIndex(TFEditor::pgTableView);
    PairEdited = false;
    int asked = 0;
    kit::DialogScript script;
    script.modal(QStringLiteral("Check Spelling"), [&asked](QDialog*) {
        ++asked;
        return int(kit::SpellChoice::Change);
    });
    for (int i = 0; i < 4; ++i)
        script.modal(QStringLiteral("Check Spelling"), [&asked](QDialog*) {
            ++asked;
            return int(kit::SpellChoice::Ignore);
        });
    script.answer(QStringLiteral("Spell Check"));
    m_editor->BBSpellPairClick();
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(asked, 5);
    QCOMPARE(m_editor->QMemo->toPlainText(), QStringLiteral("Which question is this?"));
    QCOMPARE(m_editor->QQDMemo->toPlainText(), QStringLiteral("Which question is this?"));
    QVERIFY(PairEdited);
    QVERIFY(m_editor->SavePair(0));
    QCOMPARE(DeckTable->cell(1, colQuestion).content.plainText(), QStringLiteral("Which question is this?"));
}

QM_TEST_MAIN(TestEditorSpell)
#include "tst_EditorSpell.moc"
