/*
 * Checks the tip-of-the-day dialog against the globals it reads and writes. LastStartupTip holds
 * the number of the tip last shown, and EnableStartupTips mirrors the dialog's check box. Each
 * test resets program state, sets those globals, and opens the dialog. While the dialog is open, a
 * DialogScript handler clicks its buttons, found by object name. Afterwards the test compares the
 * globals, the memo text, the pixmap, and the fonts and colours the dialog took from the skin and
 * font settings.
 */
#include "core/Globals.h"
#include "kit/base/DialogScript.h"
#include "kit/widgets/Skins.h"
#include "main/TFTips.h"
#include "tests/TestMain.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;
using qm::kit::DialogScript;
using qm::kit::MsgResult;

class TestTFTips : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every data row, so no tip number or setting carries over from one
    // to the next.
    void init()
    {
        ResetProgramState();
        // With tips switched on, the constructor shows no hint box; switchedOffShowsHintFirst
        // covers the case of 0.
        EnableStartupTips = 1;
    }

    void stepping_data();
    void stepping();
    void nextKeepsWindowOpen();
    void cancelStepsOnAndKeepsTheBox();
    void showsTheApplicationIcon();
    void switchedOffShowsHintFirst();
    void clearingTheBoxIsKept();
    void tipTexts();
    void everyShowingTakesTheSettingsSkinAndFont();
};

// The stored column is LastStartupTip before opening, and tips run 1 to 18. Opening shows
// stored+1, where 18 wraps to 1 and any stored value outside the range gives 1. Next then adds
// one, and Prev subtracts one, with 1 wrapping to 18. For example, stored 5 opens on 6, then Next
// shows 7 and Prev shows 5.
void TestTFTips::stepping_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("button");  // "" = the first showing only
    QTest::addColumn<int>("shown");
    QTest::newRow("first run") << 0 << "" << 1;
    QTest::newRow("middle") << 7 << "" << 8;
    QTest::newRow("last wraps") << 18 << "" << 1;
    QTest::newRow("next after 5") << 5 << "BBNextQuestion" << 7;
    QTest::newRow("prev after 5") << 5 << "BBPrevQuestion" << 5;
    // Stored 0 opens on tip 1, so Prev wraps round to 18.
    QTest::newRow("prev from 1 wraps") << 0 << "BBPrevQuestion" << 18;
    QTest::newRow("stored 99") << 99 << "" << 1;
    QTest::newRow("stored -3") << -3 << "" << 1;
    // Stored 99 is out of range, so the dialog opens on 1 and Prev takes it to 18.
    QTest::newRow("stored 99 prev") << 99 << "BBPrevQuestion" << 18;
    QTest::newRow("stored -3 prev") << -3 << "BBPrevQuestion" << 18;
}

void TestTFTips::stepping()
{
    QFETCH(int, stored);
    QFETCH(QString, button);
    QFETCH(int, shown);
    LastStartupTip = stored;
    TFTips tips;
    DialogScript script;
    // The handler runs while the modal dialog with this caption is open, and its return value ends
    // the exec loop.
    script.modal(QStringLiteral("Tip of the Day"), [&](QDialog* form) {
        if (!button.isEmpty())
            form->findChild<QPushButton*>(button)->click();
        return int(QDialog::Accepted);
    });
    QCOMPARE(tips.ShowModal(), int(QDialog::Accepted));
    QVERIFY2(script.done(), qPrintable(script.why()));
    // After the dialog closes, LastStartupTip and the memo must both agree on the tip last shown.
    QCOMPARE(LastStartupTip, shown);
    QCOMPARE(tips.Memo1->toPlainText(), TipText(shown));
}

void TestTFTips::nextKeepsWindowOpen()
{
    LastStartupTip = 3;
    TFTips tips;
    tips.show();
    // The dialog is shown modeless and the showing step is run directly, so the click below
    // happens outside any exec loop: tip 3 becomes 4.
    tips.FormShow();
    QCOMPARE(LastStartupTip, 4);
    QTest::mouseClick(tips.BBNextQuestion, Qt::LeftButton);
    QVERIFY(tips.isVisible());
    // A result of 0 means Next neither accepted nor rejected the dialog.
    QCOMPARE(tips.result(), 0);
    QCOMPARE(LastStartupTip, 5);
    QCOMPARE(tips.Memo1->toPlainText(), TipText(5));
}

void TestTFTips::cancelStepsOnAndKeepsTheBox()
{
    // Opened on tip 10, Next shows 11; Cancel steps on once more, as Next does, and closes. The box,
    // cleared by a click, is not put back.
    LastStartupTip = 9;
    TFTips tips;
    DialogScript script;
    script.modal(QStringLiteral("Tip of the Day"), [](QDialog* form) {
        form->findChild<QPushButton*>(QStringLiteral("BBNextQuestion"))->click();
        QTest::mouseClick(form->findChild<QCheckBox*>(QStringLiteral("CBEnableStartupTips")), Qt::LeftButton);
        // BitBtn4 rejects the dialog, and form->result() passes that rejection out as the exec
        // result.
        form->findChild<QPushButton*>(QStringLiteral("BitBtn4"))->click();
        return form->result();
    });
    QCOMPARE(tips.ShowModal(), int(QDialog::Rejected));
    QVERIFY2(script.done(), qPrintable(script.why()));
    QCOMPARE(LastStartupTip, 12);
    QCOMPARE(EnableStartupTips, 0);
}

void TestTFTips::showsTheApplicationIcon()
{
    TFTips tips;
    // Image2 carries a 32 by 32 pixmap as soon as the dialog is constructed.
    QVERIFY(!tips.Image2->pixmap().isNull());
    QCOMPARE(tips.Image2->pixmap().size(), QSize(32, 32));
}

void TestTFTips::switchedOffShowsHintFirst()
{
    EnableStartupTips = 0;
    DialogScript script;
    // The hint box has no caption of its own and uses the application display name.
    const QString plainCaption = QGuiApplication::applicationDisplayName();  // the plain box's caption
    script.answer(plainCaption, MsgResult::Ok);
    TFTips tips;
    // The hint is checked straight after construction and before ShowModal, so the constructor is
    // what shows it.
    QVERIFY(script.lastText(plainCaption).contains(QStringLiteral("\"Show Tips on Startup\"")));
    script.modal(QStringLiteral("Tip of the Day"), [](QDialog*) { return int(QDialog::Accepted); });
    tips.ShowModal();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The box shows the setting as off but stays enabled, so the user can turn tips back on.
    QVERIFY(!tips.CBEnableStartupTips->isChecked());
    QVERIFY(tips.CBEnableStartupTips->isEnabled());
}

void TestTFTips::clearingTheBoxIsKept()
{
    TFTips tips;
    DialogScript script;
    script.modal(QStringLiteral("Tip of the Day"), [](QDialog* form) {
        form->findChild<QCheckBox*>(QStringLiteral("CBEnableStartupTips"))->setChecked(false);
        // BitBtn1 accepts, and the cleared box is still written back to EnableStartupTips.
        form->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        return form->result();
    });
    QCOMPARE(tips.ShowModal(), int(QDialog::Accepted));
    QCOMPARE(EnableStartupTips, 0);
}

void TestTFTips::tipTexts()
{
    // Indices 0 and 19 give empty text, which bounds the tips to 1 to 18. Line breaks inside the
    // tips are CRLF pairs, as the tip 16 check shows.
    QVERIFY(TipText(0).isEmpty());
    QVERIFY(TipText(19).isEmpty());
    QVERIFY(TipText(1).startsWith(QStringLiteral("If you disable the Startup Tips")));
    QVERIFY(TipText(11).contains(QStringLiteral("Voil\u00e0 - a new study file")));
    QVERIFY(TipText(16).contains(QStringLiteral("tool to:\r\n\r\n*  Create source files")));
    QVERIFY(TipText(18).endsWith(QStringLiteral("Import File Mode.")));
}

// At start-up no main window has taken the skin or the font yet: the tips take both from the
// settings, the font's colour too, and again at each Next.
void TestTFTips::everyShowingTakesTheSettingsSkinAndFont()
{
    // The temporary folder stands as the shared files folder and holds a Skins/Plum.skn that the
    // dialog must find by the MainSkin name.
    QTemporaryDir shared;
    QVERIFY(shared.isValid());
    QVERIFY(QDir(shared.path()).mkpath(QStringLiteral("Skins")));
    {
        QFile skin(shared.path() + QStringLiteral("/Skins/Plum.skn"));
        QVERIFY(skin.open(QIODevice::WriteOnly));
        // As the shipped skins do, a text colour for every widget.
        skin.write("PanelColor=#80406A\r\nQDialog { background-color: #F4E8F0; }\r\nQWidget { color: #22301A; }\r\n");
    }
    SharedFilesDir = shared.path();
    MainSkin = QStringLiteral("Plum");
    WFontName = QStringLiteral("DejaVu Serif");
    WFontSize = 13;
    WFontStyle = 3;                       // bold, italic
    WFontColor = QStringLiteral("32768"); // green: 0x008000, red in the low byte
    // Applying no skin leaves nothing current, so the Plum seen later can only come from the
    // dialog applying the settings itself.
    kit::Skins::apply(SharedFilesDir, kit::Skins::none());

    struct Seen {
        QFont font;
        QFont memoFont;
        QColor text;
        QColor memoText;
        QString skin;
    };
    QList<Seen> seen;
    auto look = [&seen](QWidget* form) {
        auto* memo = form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        // Polishing first makes the style sheet and font settings take effect before the font and
        // palette are read.
        memo->ensurePolished();
        seen.append({form->font(), memo->font(), form->palette().color(QPalette::WindowText),
                     memo->palette().color(QPalette::Text), kit::Skins::current().name});
    };
    TFTips tips;
    DialogScript script;
    script.modal(QStringLiteral("Tip of the Day"), [&](QDialog* form) {
        look(form);
        WFontSize = 16; // the next showing takes the settings as they are then
        // Next is clicked between the two looks, so the second look records what the Next showing
        // applied.
        form->findChild<QPushButton*>(QStringLiteral("BBNextQuestion"))->click();
        look(form);
        return int(QDialog::Accepted);
    });
    tips.ShowModal();
    QVERIFY2(script.done(), qPrintable(script.why()));
    // The skin is put back to none so that Plum does not reach later tests.
    kit::Skins::apply(SharedFilesDir, kit::Skins::none());
    QCOMPARE(seen.size(), 2);
    for (const Seen& s : seen) {
        QCOMPARE(s.skin, QStringLiteral("Plum"));
        QCOMPARE(s.font.family(), QStringLiteral("DejaVu Serif"));
        QVERIFY(s.font.bold());
        QVERIFY(s.font.italic());
        QCOMPARE(s.memoFont.family(), QStringLiteral("DejaVu Serif"));
        QVERIFY(s.memoFont.bold());
        // The colour setting 32768 is 0x008000: the low byte is red 0, the next byte is green 128
        // and the high byte is blue 0, which gives QColor(0, 128, 0).
        QCOMPARE(s.text, QColor(0, 128, 0));
        QCOMPARE(s.memoText, QColor(0, 128, 0));
    }
    // The first showing took size 13, and Next took the 16 set while the dialog was open.
    QCOMPARE(seen[0].font.pointSize(), 13);
    QCOMPARE(seen[1].font.pointSize(), 16);
}

QM_TEST_MAIN(TestTFTips)
#include "tst_TFTips.moc"
