/*
 * Shows the start-up tips in a modal dialog, one at a time from a fixed table, and lets the user
 * step through them and switch the start-up showing on or off. TipText turns a 1-based tip number
 * into its text, and StepTip works out the next number from the last one shown, wrapping at both
 * ends. TFTips builds its widgets once; each call to FormShow reapplies skin, font and colours and
 * then moves the shared LastStartupTip one step in the direction TipDirection holds. Next and Prev
 * only set that direction and call FormShow again, and ShowModal calls FormShow once before
 * running the dialog.
 */
#include "main/TFTips.h"

#include "core/Globals.h"
#include "kit/base/Dialogs.h"
#include "kit/widgets/Skins.h"
#include "main/FormSupport.h"
#include "main/ProductTexts.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace qm {

namespace {

// Tip n is stored at index n-1, so the order here is the order in which the tips are stepped
// through. Line breaks inside a tip are written as \r\n.
const std::array<const char*, TipCount> kTips = {
    "If you disable the Startup Tips and then decide you'd like them to appear again, open the dialog with the "
    "Help menu item Open Startup Tips Dialog and recheck the Show Tips on Startup checkbox.",
    "The quickest way to learn how to easily build decks with Quizmark is to work through the tutorial. The first "
    "tutorial project will take only a couple of minutes and will show you how to produce useful text-only decks. "
    "You can access this from the Help menu item Tutorial.",
    "Consider using the Subject Outline View in Learner and Tutor for all of your file creation and management "
    "tasks. This allows you to create a tree-view organization for all of your decks and access any of them with a "
    "quick double-click! See the Subject Outline help topic to learn more about this useful tool.",
    "Check out the How to Make Study More Efficient item on the Help menu. This topic will give you strategies for "
    "using Quizmark on learning tasks of different sizes and durations.",
    "Since most options are stored on a per file basis, the Options menu is only enabled when there is a file open.",
    "In the Help file, the tips and elsewhere, when referring to a program setting we use the shorthand Top Menu "
    "Selection|Next Level Selection|Final Level Selection to guide you in finding the setting's location. For "
    "example, Options|Misc|Do Not Scale Graphics indicates that the Do Not Scale Graphics option is located on the "
    "Misc tab in the Options Dialog.",
    "When you're first learning a file, consider selecting the Options|View|Keep Question Visible While Displaying "
    "The Answer mode. This allows checking back and forth between the Question and Answer easily at this early "
    "stage and helps \"set\" the relationship between the two.",
    "There are LOTS of ways to review your study file. Experiment with the options in the Options|Pair Order & "
    "Size, Q&A Modes, View and Misc panels to keep your review time both interesting and challenging.",
    "When creating language vocabulary decks using Quizmark Tutor, be sure to create the pairs using the "
    "\"standard\" pair type. This will allow you to study the file as standard AND as mutiple-choice AND as "
    "fill-in-the blank. Just select Automatic Fill-In-The-Blank From Standard Pairs or Automatic Multiple Choice "
    "From Standard Pairs. The decks can also be studied in either \"direction\" by adjusting the selection of the A "
    "first followed by Q. All of these options are on the Options|Q&A Mode Panel. \r\n"
    "IMPORTANT - Decks created in this manner CAN still be used to create auto-scored Test (.qzt) files by "
    "converting them to true FIB decks using the Convert Standard To FIB option in Tutor's Create Composite Source "
    "File tool.",
    "You can require the ORDER of multiple-entry fill-in-the-blank answers to match the order in which they are "
    "entered in the editor by selecting Options|Misc|Check Order Of Fill-In-The-Blank Answers",
    "When creating a new file, Quizmark uses the option settings currently in place. If you want a new file created "
    "using the default options, close Quizmark and then reopen it just before creating the new file.  A handy "
    "trick is to create small \"template\" card decks whose options are set to ones you commonly use.  Then when "
    "you want a new file with similar option settings, simply open and close one of these \"templates\" before "
    "creating your new study file.  Voil\u00e0 - a new study file with the settings you wanted already in place!",
    "When selecting a file to open or to add to a source file as a support file using the file selection dialogs, "
    "simply double-click on the desired file. This will select the file, close the dialog and enter the filename "
    "in the program for its intended use.",
    "If you find yourself frequently using the 'Try Question Again' button to check out the Question again, "
    "consider enabling the Options|Keep Question Visible When Displaying Answer option. Reposition the Q and A "
    "dialogs to convenient locations on the screen.",
    "If you are using sounds with your study file and you find the sound your system has associated with Hints and "
    "Comments to be annoying, you can alter it or turn it off altogether by editing the sound associated with the "
    "Asterisk in the System Sounds section of the Control Panel.",
    "Either the Glossary Buttons or the Character Inserter can be used to insert non-keyboard characters into the "
    "editor and the Fill-In-The-Blank answer boxes. We find it most convenient to use the Character Inserter for "
    "single character insertions and the Glossary Buttons for multiple character strings (up to 300 characters per "
    "button). ",
    "For hints on using the Create Composite Source File tool to:\r\n\r\n"
    "*  Create source files to be used for test creation \r\n"
    "*  Create source files with a set number of entries from each category \r\n"
    "*  Create source files using more than two input files \r\n"
    "*  Create several smaller files from one large file \r\n\r\n"
    "See the help topic \"Tips On Composite File Creation\"",
    "Using the .RTF support file capability of Tutor you can add multi-formatted text, graphics and any \"object\" "
    "supported by your computer to your arsenal of pair creation possibilities.",
    "When you wish to import content into a new, empty, file, you can do this cleanly by creating the file using "
    "File|New and then doing the import using the \"Overwrite Currently-open File Import File Mode.",
};

// Auto-default is turned off so that a button does not become the Enter-key target just because it
// has focus. Only the button that is explicitly made default reacts to Enter.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Any number outside 1..TipCount gives an empty string instead of reading past the table. For
// example, TipText(1) returns the first entry and TipText(0) returns empty.
QString TipText(int number)
{
    if (number < 1 || number > TipCount)
        return {};
    return QString::fromUtf8(kTips[static_cast<size_t>(number - 1)]);
}

// A direction of 1 steps forward and any other value steps back, so the 0 that Prev uses counts as
// backward. Forward: 3 gives 4, TipCount wraps to 1, and a negative value gives 1. Backward: 5
// gives 4, while 1 or less, or anything above TipCount, gives TipCount.
int StepTip(int lastTip, int direction)
{
    if (direction == 1)
        return (lastTip < 0 || lastTip > TipCount - 1) ? 1 : lastTip + 1;
    return (lastTip < 2 || lastTip > TipCount) ? TipCount : lastTip - 1;
}

TFTips::TFTips(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFTips"));
    setWindowTitle(QStringLiteral("Tip of the Day"));

    Label1 = new QLabel(QStringLiteral("Welcome to Quizmark"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The title font is Label1's own font, bolded and enlarged by four points, and Label2 shares
    // it. FormShow leaves both labels out of its font reset so they keep this larger font.
    QFont titleFont = Label1->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 4);
    Label1->setFont(titleFont);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(titleFont);
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setFixedSize(40, 40);
    Image2->setAlignment(Qt::AlignCenter);
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setTabChangesFocus(true);

    CBEnableStartupTips = new QCheckBox(QStringLiteral("&Show Tips on Startup"), this);
    CBEnableStartupTips->setObjectName(QStringLiteral("CBEnableStartupTips"));
    connect(CBEnableStartupTips, &QCheckBox::toggled, this, &TFTips::CBEnableStartupTipsClick);

    BitBtn1 = makeButton(this, "BitBtn1", QStringLiteral("&Run Program"));
    // Making Run Program the default means Enter accepts the dialog. No other button can take over
    // Enter, because makeButton turned auto-default off.
    BitBtn1->setDefault(true);
    BBNextQuestion = makeButton(this, "BBNextQuestion", QStringLiteral("&Next"));
    BBPrevQuestion = makeButton(this, "BBPrevQuestion", QStringLiteral("&Prev"));
    BitBtn4 = makeButton(this, "BitBtn4", QStringLiteral("&Cancel"));
    // Run Program ends the dialog as accepted. Cancel goes through BitBtn4Click, which steps the
    // tip before rejecting.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BBNextQuestion, &QPushButton::clicked, this, &TFTips::BBNextQuestionClick);
    connect(BBPrevQuestion, &QPushButton::clicked, this, &TFTips::BBPrevQuestionClick);
    connect(BitBtn4, &QPushButton::clicked, this, &TFTips::BitBtn4Click);

    auto* heading = new QHBoxLayout;
    heading->addWidget(Image2);
    heading->addWidget(Label1);
    heading->addWidget(Label2);
    heading->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CBEnableStartupTips);
    buttons->addStretch(1);
    for (QPushButton* button : {BBPrevQuestion, BBNextQuestion, BitBtn1, BitBtn4})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addWidget(Panel3);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    resize(560, 340);

    // FormCreate runs last because it sets text, a pixmap and a minimum height on the widgets
    // built above.
    FormCreate();
}

// This runs from the constructor, so the notice about disabled start-up tips appears before the
// tip window itself is shown. It is parented to the dialog's parent, not to the dialog.
void TFTips::FormCreate()
{
    Label2->setText(QStringLiteral("Learner"));
    Image2->setPixmap(ApplicationIcon().pixmap(32, 32));
    // Forward is the starting direction, so the first showing moves on from the tip stored in
    // LastStartupTip rather than back.
    TipDirection = 1;
    Panel3->hide();
    // The fixed minimum height keeps room for the longest tips, which run to several paragraphs.
    Memo1->setMinimumHeight(204);
    if (EnableStartupTips == 0)
        kit::Dialogs::show(QStringLiteral("If you wish the tips to begin appearing on startup again, check the "
                                          "\"Show Tips on Startup\" box before you close the tips dialog."),
                           parentWidget());
}

void TFTips::FormShow()
{
    // The skin and the main font come from the settings at every showing: at start-up the tips
    // show before the main window has taken either. The skin is the application's style sheet, so
    // one already in force is not set again.
    if (MainSkin != kit::Skins::none() && kit::Skins::current().name != MainSkin)
        ApplyChosenSkin();
    const QFont font = SettingsMainFont();
    kit::Skins::setMainText(font, SettingsMainFontColor());
    setFont(font);
    // A skin is a style sheet, and under a style sheet a window's font no longer reaches its
    // children: each takes it itself, but for the two title labels, which keep their own.
    for (QWidget* child : findChildren<QWidget*>())
        if (child != Label1 && child != Label2)
            child->setFont(font);
    // The tip itself too: under a skin its box keeps a palette of its own.
    for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(Memo1)}) {
        QPalette palette = widget->palette();
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, SettingsMainFontColor());
        widget->setPalette(palette);
    }
    // A skin's text colour rule outweighs a palette: the tip's own rule outweighs the skin's.
    Memo1->setStyleSheet(MainSkin == kit::Skins::none()
                             ? QString()
                             : QStringLiteral("QPlainTextEdit { color: %1; }").arg(SettingsMainFontColor().name()));
    // setChecked emits toggled only when the state actually changes. The slot then writes the same
    // 1 or 0 back into EnableStartupTips, so the global is left as it was.
    CBEnableStartupTips->setChecked(EnableStartupTips == 1);
    CBEnableStartupTips->setEnabled(true);
    // Each FormShow advances the tip exactly once. Calling it again, as Next and Prev do, moves
    // one more step; refreshing the styling alone would still change the tip.
    ShowTip(TipDirection);
}

void TFTips::ShowTip(int direction)
{
    // The result is written back to the shared LastStartupTip, so the next showing, and the next
    // start-up if the setting is saved, continues from here.
    LastStartupTip = StepTip(LastStartupTip, direction);
    Memo1->setPlainText(TipText(LastStartupTip));
}

void TFTips::CBEnableStartupTipsClick()
{
    // The state is kept as an int, 1 or 0, which is what FormShow compares against when it sets
    // the box.
    EnableStartupTips = CBEnableStartupTips->isChecked() ? 1 : 0;
}

// Hiding a modal dialog would end its exec(), so Next and Prev refresh the window in place.
void TFTips::BBNextQuestionClick()
{
    TipDirection = 1;
    FormShow();
}

void TFTips::BBPrevQuestionClick()
{
    TipDirection = 0;
    FormShow();
}

void TFTips::BitBtn4Click()
{
    // Cancel steps on as Next does, so the tip just read is not the one that opens next time, and
    // leaves the start-up switch as the check box set it when it was clicked. At start-up the
    // program then ends without writing its settings, so neither change outlives that run.
    BBNextQuestionClick();
    // This runs after the step, so ShowModal returns the rejected result with LastStartupTip
    // already moved on by one.
    reject();
}

// FormShow runs before exec so that the styling and the first tip are in place when the window
// appears. The return value is exec's result: accepted for Run Program, rejected for Cancel.
int TFTips::ShowModal()
{
    FormShow();
    return kit::Dialogs::execModal(this);
}

} // namespace qm
