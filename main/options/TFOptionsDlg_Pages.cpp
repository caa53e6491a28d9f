/*
 * Builds the options dialog's six tab pages and every control on them, stores each control in its
 * member pointer and gives it an object name matching that member. Small helpers make named check
 * boxes, radio buttons, non-default push buttons and integer edits, and addPage wraps each page in
 * a scroller on TabbedNotebook1. Radio buttons are grouped by parent: controls made on a page are
 * moved into their group box, so the buttons in each box exclude only each other. Only the colour,
 * font, browse, image-list and skin controls are connected here; connectInterplay wires the
 * handlers that tie controls together.
 */
#include "main/options/TFOptionsDlg.h"

#include "core/Globals.h"
#include "kit/widgets/ScreenFit.h"
#include "study/RadioGroup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Building the six pages; each helper makes one page and its controls.

namespace qm {

namespace {

// Sets the object name and returns the same pointer, so creating, naming and assigning a control
// fit in one expression.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QCheckBox(caption, parent), name);
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QRadioButton(caption, parent), name);
}

// Not auto-default, so giving this button focus does not make it the one that Enter presses.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* result = named(new QPushButton(caption, parent), name);
    result->setAutoDefault(false);
    return result;
}

// Accepts whole numbers from -99999 to 99999 and is as wide as seven zero digits plus 12 pixels.
// The validator is parented to the edit, so it is deleted with it. While the user types, the edit
// can still hold empty or partial text such as a lone minus sign.
QLineEdit* numberEdit(QWidget* parent, const char* name)
{
    auto* edit = named(new QLineEdit(parent), name);
    edit->setValidator(new QIntValidator(-99999, 99999, edit));
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    return edit;
}

// Returns the inner page for the caller's layouts; the tab itself holds the scroller, so
// notebook->widget(i) is the scroller, not this page. The tooltip drops every '&', so
// "&Colors/Fonts" gives "Colors/Fonts".
QWidget* addPage(QTabWidget* notebook, const QString& caption)
{
    auto* page = new QWidget(notebook);
    // A page the screen cannot hold whole at a large chosen font scrolls (no text boxes here
    // whose heights follow their widths: downwards too).
    notebook->addTab(new kit::PageScroller(
                         page, [notebook] { return kit::PageRoom(notebook->window(), notebook->currentWidget()); },
                         notebook, Qt::Horizontal | Qt::Vertical),
                     caption);
    // The whole caption, for a tab shortened at a large chosen font.
    notebook->setTabToolTip(notebook->count() - 1, QString(caption).remove(QLatin1Char('&')));
    return page;
}

// Lays widgets out left to right; the trailing stretch packs them to the left instead of spreading
// them. The layout has no parent until the caller adds it.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets, bool stretch = true)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    if (stretch)
        layout->addStretch(1);
    return layout;
}

} // namespace

// addPage appends a tab, so the order in which these setup functions run sets the tab order. On
// this page the four colour buttons share BBMWColorClick, which is passed the clicked button.
void TFOptionsDlg::setupColorsPage()
{
    QWidget* page = addPage(TabbedNotebook1, QStringLiteral("&Colors/Fonts"));
    auto* layout = new QVBoxLayout(page);
    BBMWColor = button(page, "BBMWColor", QStringLiteral("Set Main &Window Color"));
    BBQColor = button(page, "BBQColor", QStringLiteral("Set Question &Background Color"));
    BBAColor = button(page, "BBAColor", QStringLiteral("S&et Answer Background Color"));
    BBIntColor = button(page, "BBIntColor", QStringLiteral("Set &Introduction Background Color"));
    // "&&" shows a literal ampersand, so the caption reads "Q&A" and has no shortcut at that spot.
    CBAllowColorCoding = checkBox(page, "CBAllowColorCoding", QStringLiteral("Use color codes in Q&&A status panels"));
    BBQFont = button(page, "BBQFont", QStringLiteral("Set Default &Font for Questions"));
    BBAFont = button(page, "BBAFont", QStringLiteral("Set Default F&ont for Answers"));
    BBMDFont = button(page, "BBMDFont", QStringLiteral("Set Fo&nt for Menus/Dialogs"));
    RGCSFont = named(new RadioGroup(QStringLiteral("Use Font Below for Constructed Strings"),
                                    {QStringLiteral("Menu font"), QStringLiteral("Question default font"),
                                     QStringLiteral("Answer default font")},
                                    page),
                     "RGCSFont");
    for (QWidget* widget : std::initializer_list<QWidget*>{BBMWColor, BBQColor, BBAColor, BBIntColor,
                                                           CBAllowColorCoding, BBQFont, BBAFont, BBMDFont, RGCSFont})
        layout->addWidget(widget);
    // The stretch keeps the controls at the top when the page is taller than they need.
    layout->addStretch(1);
    for (QPushButton* colour : {BBMWColor, BBQColor, BBAColor, BBIntColor})
        connect(colour, &QPushButton::clicked, this, [this, colour] { BBMWColorClick(colour); });
    connect(BBQFont, &QPushButton::clicked, this, &TFOptionsDlg::BBQFontClick);
    connect(BBAFont, &QPushButton::clicked, this, &TFOptionsDlg::BBAFontClick);
    connect(BBMDFont, &QPushButton::clicked, this, &TFOptionsDlg::BBMDFontClick);
}

void TFOptionsDlg::setupDirectoriesPage()
{
    QWidget* page = addPage(TabbedNotebook1, QStringLiteral("&Directories"));
    auto* layout = new QVBoxLayout(page);
    const QString hint = QStringLiteral("Browse your computer for audio/video files");
    // Moves controls made on the page into a new group box. The two radios are then siblings only
    // of each other, so they exclude each other without affecting the other groups. Each group
    // reads: first radio, then the second radio with a stretching path edit and Browse. Every
    // Browse button calls BQZSDirClick with itself.
    auto group = [&](const char* name, const QString& caption, QRadioButton* first, QRadioButton* second,
                     QLineEdit* edit, QPushButton* browse) {
        auto* box = named(new QGroupBox(caption, page), name);
        first->setParent(box);
        second->setParent(box);
        edit->setParent(box);
        browse->setParent(box);
        browse->setToolTip(hint);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(first);
        auto* line = new QHBoxLayout;
        line->addWidget(second);
        line->addWidget(edit, 1);
        line->addWidget(browse);
        boxLayout->addLayout(line);
        layout->addWidget(box);
        connect(browse, &QPushButton::clicked, this, [this, browse] { BQZSDirClick(browse); });
        return box;
    };
    RBUseLastOpenDIR = radio(page, "RBUseLastOpenDIR", QStringLiteral("&Last open source file"));
    RBUseStartDIR = radio(page, "RBUseStartDIR", QStringLiteral("D&irectory:"));
    EditStartDir = named(new QLineEdit(page), "EditStartDir");
    BQZSDir = button(page, "BQZSDir", QStringLiteral("Browse"));
    GBSourceDir = group("GBSourceDir", QStringLiteral("Source File Directory"), RBUseLastOpenDIR, RBUseStartDIR,
                        EditStartDir, BQZSDir);
    RBGSameAsQZS = radio(page, "RBGSameAsQZS", QStringLiteral("&Same directory as source &file"));
    RBUseGraphicsDIR = radio(page, "RBUseGraphicsDIR", QStringLiteral("Direc&tory:"));
    EditGraphicsDir = named(new QLineEdit(page), "EditGraphicsDir");
    BGraphicsDir = button(page, "BGraphicsDir", QStringLiteral("Browse"));
    GBGraphicsDir = group("GBGraphicsDir", QStringLiteral("Graphics Directory"), RBGSameAsQZS, RBUseGraphicsDIR,
                          EditGraphicsDir, BGraphicsDir);
    RBAVSameAsQZS = radio(page, "RBAVSameAsQZS", QStringLiteral("Same di&rectory as source file"));
    RBUseSoundDIR = radio(page, "RBUseSoundDIR", QStringLiteral("Dir&ectory:"));
    EditSoundDir = named(new QLineEdit(page), "EditSoundDir");
    BAVDir = button(page, "BAVDir", QStringLiteral("Browse"));
    GBSoundDir = group("GBSoundDir", QStringLiteral("Audio/Video Directory"), RBAVSameAsQZS, RBUseSoundDIR,
                       EditSoundDir, BAVDir);
    RBCJSameAsQZS = radio(page, "RBCJSameAsQZS", QStringLiteral("Same direct&ory as source file"));
    RBUseCJDIR = radio(page, "RBUseCJDIR", QStringLiteral("Director&y:"));
    EditCJDir = named(new QLineEdit(page), "EditCJDir");
    BCJDir = button(page, "BCJDir", QStringLiteral("Browse"));
    GBCJDir = group("GBCJDir", QStringLiteral("Cheers && Jeers Directory"), RBCJSameAsQZS, RBUseCJDIR, EditCJDir,
                    BCJDir);

    // The editor paths sit in a three-column grid of label, edit and Browse, below the four
    // directory groups.
    auto* editors = new QGridLayout;
    ETextEditor = named(new QLineEdit(page), "ETextEditor");
    BTextEditor = button(page, "BTextEditor", QStringLiteral("Browse"));
    EGraphicsEditor = named(new QLineEdit(page), "EGraphicsEditor");
    BGraphicsEditor = button(page, "BGraphicsEditor", QStringLiteral("Browse"));
    editors->addWidget(new QLabel(QStringLiteral("Text Editor"), page), 0, 0);
    editors->addWidget(ETextEditor, 0, 1);
    editors->addWidget(BTextEditor, 0, 2);
    editors->addWidget(new QLabel(QStringLiteral("Graphics Editor"), page), 1, 0);
    editors->addWidget(EGraphicsEditor, 1, 1);
    editors->addWidget(BGraphicsEditor, 1, 2);
    layout->addLayout(editors);
    layout->addStretch(1);
    // Both editor Browse buttons share BTextEditorClick, which is told which one was clicked by
    // the button passed.
    for (QPushButton* editor : {BTextEditor, BGraphicsEditor})
        connect(editor, &QPushButton::clicked, this, [this, editor] { BTextEditorClick(editor); });
}

void TFOptionsDlg::setupMiscPage()
{
    QWidget* page = addPage(TabbedNotebook1, QStringLiteral("&Misc/Audio"));
    auto* layout = new QVBoxLayout(page);
    CBCheckCase = checkBox(page, "CBCheckCase", QStringLiteral("Check case in &Fill-in-the-blank answers"));
    CBCheckOrder = checkBox(page, "CBCheckOrder", QStringLiteral("Check &order of Fill-in-the-blank answers"));
    CBClearFIB = checkBox(page, "CBClearFIB", QStringLiteral("Cl&ear Fill-in-the-blank answer on retry"));
    CBRandomizeMC = checkBox(page, "CBRandomizeMC", QStringLiteral("&Randomize order of Multiple Choice answers"));
    CBContinueOnCorrect =
        checkBox(page, "CBContinueOnCorrect", QStringLiteral("Automatically continue if Ans&wer correct"));
    CBStoreLocal = checkBox(page, "CBStoreLocal", QStringLiteral("&Store .QZD files in local data director&y"));
    // Built and laid out but hidden, so it takes no space and the user cannot change it; code can
    // still read and set it.
    CBStoreLocal->hide();
    CBConfirmDelete = checkBox(page, "CBConfirmDelete", QStringLiteral("Confirm de&lete"));
    CBAllowMulti = checkBox(page, "CBAllowMulti", QStringLiteral("Allow mul&tiple program instances"));
    for (QWidget* widget : std::initializer_list<QWidget*>{CBCheckCase, CBCheckOrder, CBClearFIB, CBRandomizeMC,
                                                           CBContinueOnCorrect, CBStoreLocal, CBConfirmDelete,
                                                           CBAllowMulti})
        layout->addWidget(widget);

    auto* images = named(new QGroupBox(QStringLiteral("Image Bitmaps"), page), "GBImages");
    BBToggleImageList = button(images, "BBToggleImageList", QStringLiteral("Select Correct/Incorrect Images"));
    Image1 = named(new QLabel(images), "Image1");
    Image2 = named(new QLabel(images), "Image2");
    CBFlashCI = checkBox(images, "CBFlashCI", QStringLiteral("Flash displayed &bitmap"));
    // The select button spans the two top rows at the left, the Correct and Incorrect headings sit
    // above Image1 and Image2, and the flash box spans all three columns below.
    auto* imagesLayout = new QGridLayout(images);
    imagesLayout->addWidget(BBToggleImageList, 0, 0, 2, 1);
    imagesLayout->addWidget(new QLabel(QStringLiteral("Correct"), images), 0, 1);
    imagesLayout->addWidget(new QLabel(QStringLiteral("Incorrect"), images), 0, 2);
    imagesLayout->addWidget(Image1, 1, 1);
    imagesLayout->addWidget(Image2, 1, 2);
    imagesLayout->addWidget(CBFlashCI, 2, 0, 1, 3);
    layout->addWidget(images);
    // Only the image-list button is connected on this page; the check boxes here have no handlers.
    connect(BBToggleImageList, &QPushButton::clicked, this, &TFOptionsDlg::BBToggleImageListClick);

    auto* audio = named(new QGroupBox(QStringLiteral("Audio/Video/Link Settings"), page), "GBAudio");
    CBEnableAudioVideo = checkBox(audio, "CBEnableAudioVideo", QStringLiteral("Enable aud&io/video"));
    CBAutoPlayAudio = checkBox(audio, "CBAutoPlayAudio", QStringLiteral("A&uto play audio"));
    CBEnableRTFLinks = checkBox(audio, "CBEnableRTFLinks", QStringLiteral("Enable lin&ks in .RTF files"));
    auto* audioLayout = new QVBoxLayout(audio);
    audioLayout->addWidget(CBEnableAudioVideo);
    audioLayout->addWidget(CBAutoPlayAudio);
    audioLayout->addWidget(CBEnableRTFLinks);
    layout->addWidget(audio);

    auto* cheers = named(new QGroupBox(QStringLiteral("Cheers And Jeers"), page), "GBCheers");
    CBEnableC = checkBox(cheers, "CBEnableC", QStringLiteral("E&nable Cheers every "));
    EditCRate = numberEdit(cheers, "EditCRate");
    CBEnableJ = checkBox(cheers, "CBEnableJ", QStringLiteral("Enable &Jeers every "));
    EditJRate = numberEdit(cheers, "EditJRate");
    auto* cheersLayout = new QGridLayout(cheers);
    cheersLayout->addWidget(CBEnableC, 0, 0);
    cheersLayout->addWidget(EditCRate, 0, 1);
    cheersLayout->addWidget(new QLabel(QStringLiteral("occurrences"), cheers), 0, 2);
    cheersLayout->addWidget(CBEnableJ, 1, 0);
    cheersLayout->addWidget(EditJRate, 1, 1);
    cheersLayout->addWidget(new QLabel(QStringLiteral("occurrences"), cheers), 1, 2);
    // Each row reads check box, rate edit, then "occurrences"; stretching the empty fourth column
    // keeps those three at the left.
    cheersLayout->setColumnStretch(3, 1);
    layout->addWidget(cheers);
    layout->addStretch(1);
}

void TFOptionsDlg::setupPairOrderPage()
{
    QWidget* page = addPage(TabbedNotebook1, QStringLiteral("P&air Order/Size"));
    auto* layout = new QGridLayout(page);
    // Each pair of radios goes into its own box, so Repetition, Pair Size, Order and Direction are
    // four separate exclusive choices.
    auto pairGroup = [&](const char* name, const QString& caption, QRadioButton* first, QRadioButton* second) {
        auto* box = named(new QGroupBox(caption, page), name);
        first->setParent(box);
        second->setParent(box);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(first);
        boxLayout->addWidget(second);
        return box;
    };
    RBOnePass = radio(page, "RBOnePass", QStringLiteral("One &pass"));
    RBContinuous = radio(page, "RBContinuous", QStringLiteral("C&ontinuous"));
    RBStandardPairs = radio(page, "RBStandardPairs", QStringLiteral("&2000 characters"));
    RBLargePairs = radio(page, "RBLargePairs", QStringLiteral("&8200 characters"));
    RBNumerical = radio(page, "RBNumerical", QStringLiteral("Numerica&l"));
    RBRandomOrder = radio(page, "RBRandomOrder", QStringLiteral("Ra&ndom"));
    // RBNumericalClick and RBRandomOrderClick enable or disable these two.
    RBForward = radio(page, "RBForward", QStringLiteral("&Forward"));
    RBReverse = radio(page, "RBReverse", QStringLiteral("&Reverse"));
    // A two-by-two grid: repetition and size on top, order and direction below.
    layout->addWidget(pairGroup("GBRepetition", QStringLiteral("Repetition"), RBOnePass, RBContinuous), 0, 0);
    layout->addWidget(pairGroup("GBPairSize", QStringLiteral("Pair Size Limit "), RBStandardPairs, RBLargePairs), 0, 1);
    layout->addWidget(pairGroup("GBOrder", QStringLiteral("Order"), RBNumerical, RBRandomOrder), 1, 0);
    layout->addWidget(pairGroup("GBDirection", QStringLiteral("Direction"), RBForward, RBReverse), 1, 1);

    // A second button for the mode-specific settings. It runs the same handler as BBFrequency on
    // the modes page, so it opens the dialog for the mode checked there.
    BBFrequencyPOS = button(page, "BBFrequencyPOS", QStringLiteral("Mode-specific Settin&gs"));
    layout->addLayout(row({BBFrequencyPOS}), 2, 0, 1, 2);
    CBGoToMode = checkBox(page, "CBGoToMode", QStringLiteral("GOTO Mode: &in numerical mode, continue with pair"));
    // Label10 continues CBGoToMode's caption on the next grid row; both span the two columns.
    auto* label10 = named(new QLabel(QStringLiteral("following the pair accessed with a \"Go to Pair\" jump"), page),
                          "Label10");
    layout->addWidget(CBGoToMode, 3, 0, 1, 2);
    layout->addWidget(label10, 4, 0, 1, 2);

    // All four range radios are children of this box, so only one kind of range can be checked;
    // their handlers enable the matching bounds.
    auto* range = named(new QGroupBox(QStringLiteral("Range"), page), "GBRange");
    RBUseEntireFile = radio(range, "RBUseEntireFile", QStringLiteral("Use &entire file"));
    RBNotNamed = radio(range, "RBNotNamed", QStringLiteral("From Ques&tion"));
    EditLowRange = numberEdit(range, "EditLowRange");
    EditHighRange = numberEdit(range, "EditHighRange");
    RBUseLeitnerRange = radio(range, "RBUseLeitnerRange", QStringLiteral("From Leitner Bo&x"));
    EditLowLeitner = numberEdit(range, "EditLowLeitner");
    EditHighLeitner = numberEdit(range, "EditHighLeitner");
    RBUseNamedRange = radio(range, "RBUseNamedRange", QStringLiteral("&By Category"));
    BBSelectRanges = button(range, "BBSelectRanges", QStringLiteral("Selec&t Categories..."));
    auto* rangeLayout = new QVBoxLayout(range);
    rangeLayout->addWidget(RBUseEntireFile);
    // Each pair of bounds sits to the right of its radio with a "to" label between, as in From
    // Question [low] to [high].
    rangeLayout->addLayout(row({RBNotNamed, EditLowRange, new QLabel(QStringLiteral("to "), range), EditHighRange}));
    rangeLayout->addLayout(
        row({RBUseLeitnerRange, EditLowLeitner, new QLabel(QStringLiteral("to "), range), EditHighLeitner}));
    rangeLayout->addLayout(row({RBUseNamedRange, BBSelectRanges}));
    layout->addWidget(range, 5, 0, 1, 2);
    // Stretching the empty row below keeps the groups at the top.
    layout->setRowStretch(6, 1);
}

void TFOptionsDlg::setupModesPage()
{
    // The first '&' makes Q the tab's shortcut and "&&" shows an ampersand, so the tab reads "Q&A
    // Modes".
    QWidget* page = addPage(TabbedNotebook1, QStringLiteral("&Q&&A Modes"));
    auto* layout = new QVBoxLayout(page);
    auto* modes = named(new QGroupBox(QStringLiteral("Q&&A Mode"), page), "GBMode");
    auto* modesLayout = new QVBoxLayout(modes);
    // BBFrequencyClick reads the checked mode from this group with checkedId.
    ModeGroup = new QButtonGroup(this);
    // Each entry pairs the member to fill with its object name and caption.
    const std::pair<QRadioButton**, std::pair<const char*, QString>> items[] = {
        {&RBNoPriority, {"RBNoPriority", QStringLiteral("Ask all Questions &equally often")}},
        {&RBUseList, {"RBUseList", QStringLiteral("Frequency based on Priority &List")}},
        {&RBUseRange, {"RBUseRange", QStringLiteral("Frequency based on Ran&ge")}},
        {&RBUseHistory, {"RBUseHistory", QStringLiteral("Frequency based on Histor&y")}},
        {&RBUseLeitner, {"RBUseLeitner", QStringLiteral("Leitner Bo&x System")}},
        {&RBBrowseMode, {"RBBrowseMode", QStringLiteral("&Browse Mode - unscored")}},
        {&RBTimedMode, {"RBTimedMode", QStringLiteral("Fast Timed Mode - unsco&red")}}};
    // Ids count up from qaEqual in table order: RBNoPriority gets qaEqual, RBUseList qaEqual + 1,
    // and so on up to RBTimedMode at qaEqual + 6. Reordering the table changes the ids that
    // BBFrequencyClick compares with qaPriorityList, qaRange, qaHistory and qaLeitner.
    int id = qaEqual;
    for (const auto& [target, text] : items) {
        *target = radio(modes, text.first, text.second);
        ModeGroup->addButton(*target, id++);
        modesLayout->addWidget(*target);
    }
    BBFrequency = button(modes, "BBFrequency", QStringLiteral("Mode-specific Settin&gs"));
    modesLayout->addLayout(row({BBFrequency}));
    layout->addWidget(modes);

    auto* common = named(new QGroupBox(QStringLiteral("Settings Common to all Modes"), page), "GBCommon");
    // RBAlways and RBAtRandom are the only radios in this box, so they exclude each other;
    // CBAnsFirstClick enables them only while CBAnsFirst is checked.
    CBAnsFirst = checkBox(common, "CBAnsFirst", QStringLiteral("A &first, followed by Q -->"));
    RBAlways = radio(common, "RBAlways", QStringLiteral("Always"));
    RBAtRandom = radio(common, "RBAtRandom", QStringLiteral("At random"));
    // These four are the widgets setTimerControlsEnabled switches together; the unscored modes
    // disable them and clear the check box.
    CheckBoxUseTimer = checkBox(common, "CheckBoxUseTimer", QStringLiteral("Display Ans&wer after"));
    EditNumSeconds = numberEdit(common, "EditNumSeconds");
    Label1 = named(new QLabel(QStringLiteral("seconds"), common), "Label1");
    CBShowCountdown = checkBox(common, "CBShowCountdown", QStringLiteral("Show coun&tdown"));
    // CBPseudoMC, CBPseudoFIB and CBFIBAsStandard are kept mutually exclusive by their check
    // handlers.
    CBPseudoMC = checkBox(common, "CBPseudoMC", QStringLiteral("Aut&omatic Multiple Choice from Standard Pairs"));
    CBPseudoFIB = checkBox(common, "CBPseudoFIB", QStringLiteral("Automatic Fill-in-the-blan&k from Standard Pairs"));
    CBFIBAsStandard =
        checkBox(common, "CBFIBAsStandard", QStringLiteral("Show Fill-&in-the-blank Pairs as Standard Pairs"));
    CBIncludeDisabled = checkBox(common, "CBIncludeDisabled", QStringLiteral("I&nclude disabled Pairs"));
    CBMultiUser = checkBox(common, "CBMultiUser", QStringLiteral("M&ulti-user mode"));
    CBResume = checkBox(common, "CBResume", QStringLiteral("Resume &previous session on opening Study File"));
    BBReEnableList = button(common, "BBReEnableList", QStringLiteral("Re-enable All &Pairs in this File"));
    auto* commonLayout = new QVBoxLayout(common);
    commonLayout->addLayout(row({CBAnsFirst, RBAlways, RBAtRandom}));
    commonLayout->addLayout(row({CheckBoxUseTimer, EditNumSeconds, Label1, CBShowCountdown}));
    for (QWidget* widget : std::initializer_list<QWidget*>{CBPseudoMC, CBPseudoFIB, CBFIBAsStandard,
                                                           CBIncludeDisabled, CBMultiUser, CBResume})
        commonLayout->addWidget(widget);
    commonLayout->addLayout(row({BBReEnableList}));
    layout->addWidget(common);
    layout->addStretch(1);
}

void TFOptionsDlg::setupViewPage()
{
    QWidget* page = addPage(TabbedNotebook1, QStringLiteral("&View"));
    // Auto pilot and skins share the top row; the alignment and hints groups each span both
    // columns below them.
    auto* layout = new QGridLayout(page);

    auto* pilot = named(new QGroupBox(QStringLiteral("Auto Pilot"), page), "GBAutoPilot");
    CBAutoPilot = checkBox(pilot, "CBAutoPilot", QStringLiteral("D&isplay Q's and A's continuously"));
    EditAutoQTime = numberEdit(pilot, "EditAutoQTime");
    EditAutoATime = numberEdit(pilot, "EditAutoATime");
    auto* pilotLayout = new QVBoxLayout(pilot);
    pilotLayout->addWidget(CBAutoPilot);
    pilotLayout->addWidget(new QLabel(QStringLiteral("with a viewing time (in seconds) of:"), pilot));
    pilotLayout->addLayout(row({EditAutoQTime, new QLabel(QStringLiteral("for Questions"), pilot)}));
    pilotLayout->addLayout(row({EditAutoATime, new QLabel(QStringLiteral("for Answers "), pilot)}));
    pilotLayout->addWidget(new QLabel(QStringLiteral(" (Unavailable in History or Leitner mode)"), pilot));
    layout->addWidget(pilot, 0, 0);

    auto* skins = named(new QGroupBox(QStringLiteral("Skins"), page), "GBSkins");
    CBSkins = named(new QComboBox(skins), "CBSkins");
    // The combo widens to fit its longest entry.
    CBSkins->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* skinsLayout = new QVBoxLayout(skins);
    skinsLayout->addWidget(CBSkins);
    skinsLayout->addStretch(1);
    layout->addWidget(skins, 0, 1);
    // activated fires only when the user picks an entry, not when code sets the index, so filling
    // or selecting skins in code does not call CBSkinsChange.
    connect(CBSkins, &QComboBox::activated, this, [this] { CBSkinsChange(); });

    auto* align = named(new QGroupBox(QStringLiteral("Alignment && Q/A Dialog Control"), page), "GBAlign");
    // Checking either CBSyncWin or CBKeepQOpen clears the other through CBSyncWinClick.
    CBSyncWin = checkBox(align, "CBSyncWin", QStringLiteral("Wi&ndows for Q&&A  same size/location"));
    CBKeepQOpen = checkBox(align, "CBKeepQOpen", QStringLiteral("&Keep Question visible when displaying Answer"));
    CBCenterH = checkBox(align, "CBCenterH", QStringLiteral("Center text hori&zontally"));
    CBCenterV = checkBox(align, "CBCenterV", QStringLiteral("Center &text vertically"));
    CBNoScale = checkBox(align, "CBNoScale", QStringLiteral("Do not sca&le graphics"));
    CBQOnly = checkBox(align, "CBQOnly", QStringLiteral("Display Questions onl&y"));
    CBRTLQ = checkBox(align, "CBRTLQ", QStringLiteral("Default text order for Questions is right-to-left"));
    CBRTLA = checkBox(align, "CBRTLA", QStringLiteral("Default text order for Answers is right-to-left"));
    auto* alignLayout = new QVBoxLayout(align);
    for (QWidget* widget : std::initializer_list<QWidget*>{CBSyncWin, CBKeepQOpen, CBCenterH, CBCenterV, CBNoScale,
                                                           CBQOnly, CBRTLQ, CBRTLA})
        alignLayout->addWidget(widget);
    layout->addWidget(align, 1, 0, 1, 2);

    auto* hints = named(new QGroupBox(QStringLiteral("Hints, Comments, Tips && Associated Graphics Files"), page),
                        "GBHints");
    CBEnableHints = checkBox(hints, "CBEnableHints", QStringLiteral("&Enable Hints"));
    CBEnableComments = checkBox(hints, "CBEnableComments", QStringLiteral("Ena&ble Comments"));
    CBEnableGraphics = checkBox(hints, "CBEnableGraphics", QStringLiteral("Enable &graphics"));
    CBEnableTips = checkBox(hints, "CBEnableTips", QStringLiteral("Enable &program tips"));
    CBNoComment = checkBox(hints, "CBNoComment", QStringLiteral("Disable C&omment if Answer is correct"));
    CBShowForAllQ = checkBox(hints, "CBShowForAllQ", QStringLiteral("Show g&raphic below for text-only Questions "));
    EAllQGraphic = named(new QLineEdit(hints), "EAllQGraphic");
    BAllQGraphic = button(hints, "BAllQGraphic", QStringLiteral("Browse"));
    CBShowForAllA = checkBox(hints, "CBShowForAllA", QStringLiteral("Show graphic belo&w for text-only Answers"));
    EAllAGraphic = named(new QLineEdit(hints), "EAllAGraphic");
    BAllAGraphic = button(hints, "BAllAGraphic", QStringLiteral("Browse"));
    // The four enable boxes sit two to a row, then come full-width rows for the comment box and
    // for each show-graphic box followed by its path-and-Browse line.
    auto* hintsLayout = new QGridLayout(hints);
    hintsLayout->addWidget(CBEnableHints, 0, 0);
    hintsLayout->addWidget(CBEnableComments, 0, 1);
    hintsLayout->addWidget(CBEnableGraphics, 1, 0);
    hintsLayout->addWidget(CBEnableTips, 1, 1);
    hintsLayout->addWidget(CBNoComment, 2, 0, 1, 2);
    hintsLayout->addWidget(CBShowForAllQ, 3, 0, 1, 2);
    auto* qLine = new QHBoxLayout;
    qLine->addWidget(EAllQGraphic, 1);
    qLine->addWidget(BAllQGraphic);
    hintsLayout->addLayout(qLine, 4, 0, 1, 2);
    hintsLayout->addWidget(CBShowForAllA, 5, 0, 1, 2);
    auto* aLine = new QHBoxLayout;
    aLine->addWidget(EAllAGraphic, 1);
    aLine->addWidget(BAllAGraphic);
    hintsLayout->addLayout(aLine, 6, 0, 1, 2);
    layout->addWidget(hints, 2, 0, 1, 2);
    // Stretching the empty row below keeps the groups at the top.
    layout->setRowStretch(3, 1);
    // Both graphic Browse buttons share BAllQGraphicClick, which is passed the clicked button.
    for (QPushButton* picture : {BAllQGraphic, BAllAGraphic})
        connect(picture, &QPushButton::clicked, this, [this, picture] { BAllQGraphicClick(picture); });
}

} // namespace qm
