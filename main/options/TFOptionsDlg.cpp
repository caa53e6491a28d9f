/*
 * Edits the program's global option variables in a six-page dialog. OptionValues copies every
 * option global into a struct or writes it back. FormShow loads the controls from the globals, and
 * readControls builds an OptionValues from the globals overwritten by the controls.
 * AnyOptionOKClick stores those values, validates them, and restores the previous set when they
 * fail; otherwise it raises change flags and runs the optional OptionsEffects callbacks. ShowModal
 * runs FormShow, sizes and centres the dialog, runs it modally and ends with FormHide, which
 * records the page in view and hands the study timers back.
 */
#include "main/options/TFOptionsDlg.h"

#include "core/DeckOptions.h"
#include "core/DeckStore.h"
#include "core/PairLists.h"
#include "core/Globals.h"
#include "kit/base/Dialogs.h"
#include "kit/widgets/Help.h"
#include "kit/widgets/ScreenFit.h"
#include "study/RadioGroup.h"
#include "study/StudyHooks.h"
#include "study/TFQuestion.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qm {

namespace {
// The help topic the Help button opens and the one F1 falls back to.
constexpr int DialogHelpContext = 9;
// Written to ValidateCaller before each validation run started from this dialog.
const QString OptionsCaller = QStringLiteral("Options");

QString withTrailingSeparator(QString folder, const QString& stored)
{
    // A folder the user typed is stored with its closing separator, as the deck options always
    // held them; one left as it was stays exactly as stored.
    if (folder == stored)
        return folder;
    // For example, "C:/Data" typed in place of a stored "C:/Old/" becomes "C:/Data/", while an
    // empty field stays empty.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

/// A deck with no pairs (none open) has no ranges to check: its options pass as they are, so the
/// dialog can always be closed.
bool optionsPass()
{
    ValidateCaller = OptionsCaller;
    const int result = ValidateOptions();
    // Any result other than 1 fails, except lsNoPairs while PairCount is 0.
    return result == 1 || (result == lsNoPairs && PairCount == 0);
}

int checked(const QAbstractButton* button)
{
    // Turns a check state into the 1 or 0 the integer option globals hold.
    return button->isChecked() ? 1 : 0;
}
} // namespace

// ---------------------------------------------------------------- values

OptionValues OptionValues::fromVariables()
{
    OptionValues v;
// The qm:: qualifier names the global rather than the field of the same name. This list and the
// one in store must stay identical, or an option is copied in one direction only.
#define QM_TAKE(name) v.name = qm::name;
    QM_TAKE(AllowColorCoding) QM_TAKE(AnswerFontForStrings) QM_TAKE(UseLastOpenDIR) QM_TAKE(UseStartDIR)
    QM_TAKE(StartDIR) QM_TAKE(UseGraphicsDIR) QM_TAKE(UseSoundDIR) QM_TAKE(UseCJDIR) QM_TAKE(GraphicsDIR)
    QM_TAKE(SoundDIR) QM_TAKE(CJDIR) QM_TAKE(TextEditor) QM_TAKE(GraphicsEditor) QM_TAKE(QAMode) QM_TAKE(AnsFirst)
    QM_TAKE(RandAnsFirst) QM_TAKE(IncludeDisabled) QM_TAKE(FIBAsStandardOn) QM_TAKE(PseudoMCOn) QM_TAKE(PseudoFIBOn)
    QM_TAKE(MultiUser) QM_TAKE(StoreLocal) QM_TAKE(UseTimer) QM_TAKE(ShowCountdown) QM_TAKE(Resume)
    QM_TAKE(NumSeconds) QM_TAKE(LowRange) QM_TAKE(HighRange) QM_TAKE(LowLeitner) QM_TAKE(HighLeitner)
    QM_TAKE(OnePass) QM_TAKE(TwoKLimit) QM_TAKE(Numerical) QM_TAKE(Reverse) QM_TAKE(GoToMode) QM_TAKE(RangeKind)
    QM_TAKE(Center) QM_TAKE(CenterV) QM_TAKE(DefaultBiDirQ) QM_TAKE(DefaultBiDirA) QM_TAKE(CheckCase)
    QM_TAKE(CheckOrder) QM_TAKE(QOnly) QM_TAKE(NoScale) QM_TAKE(ConfirmDelete) QM_TAKE(AllowMulti)
    QM_TAKE(ClearFIB) QM_TAKE(RandomizeMC) QM_TAKE(ContinueOnCorrect) QM_TAKE(SyncWin) QM_TAKE(KeepQOpen)
    QM_TAKE(EnableHints) QM_TAKE(EnableComments) QM_TAKE(EnableTips) QM_TAKE(EnableGraphics) QM_TAKE(NoComment)
    QM_TAKE(ShowForAllQ) QM_TAKE(ShowForAllA) QM_TAKE(AllQGraphic) QM_TAKE(AllAGraphic) QM_TAKE(EnableC)
    QM_TAKE(CRate) QM_TAKE(EnableJ) QM_TAKE(JRate) QM_TAKE(FlashCI) QM_TAKE(EnableAudioVideo)
    QM_TAKE(EnableRTFLinks) QM_TAKE(AutoPlayAudio) QM_TAKE(AutoPilot) QM_TAKE(AutoQTime) QM_TAKE(AutoATime)
#undef QM_TAKE
    return v;
}

void OptionValues::store() const
{
// The reverse of fromVariables: each field is written to the global of the same name.
#define QM_PUT(name) qm::name = name;
    QM_PUT(AllowColorCoding) QM_PUT(AnswerFontForStrings) QM_PUT(UseLastOpenDIR) QM_PUT(UseStartDIR)
    QM_PUT(StartDIR) QM_PUT(UseGraphicsDIR) QM_PUT(UseSoundDIR) QM_PUT(UseCJDIR) QM_PUT(GraphicsDIR)
    QM_PUT(SoundDIR) QM_PUT(CJDIR) QM_PUT(TextEditor) QM_PUT(GraphicsEditor) QM_PUT(QAMode) QM_PUT(AnsFirst)
    QM_PUT(RandAnsFirst) QM_PUT(IncludeDisabled) QM_PUT(FIBAsStandardOn) QM_PUT(PseudoMCOn) QM_PUT(PseudoFIBOn)
    QM_PUT(MultiUser) QM_PUT(StoreLocal) QM_PUT(UseTimer) QM_PUT(ShowCountdown) QM_PUT(Resume)
    QM_PUT(NumSeconds) QM_PUT(LowRange) QM_PUT(HighRange) QM_PUT(LowLeitner) QM_PUT(HighLeitner)
    QM_PUT(OnePass) QM_PUT(TwoKLimit) QM_PUT(Numerical) QM_PUT(Reverse) QM_PUT(GoToMode) QM_PUT(RangeKind)
    QM_PUT(Center) QM_PUT(CenterV) QM_PUT(DefaultBiDirQ) QM_PUT(DefaultBiDirA) QM_PUT(CheckCase)
    QM_PUT(CheckOrder) QM_PUT(QOnly) QM_PUT(NoScale) QM_PUT(ConfirmDelete) QM_PUT(AllowMulti)
    QM_PUT(ClearFIB) QM_PUT(RandomizeMC) QM_PUT(ContinueOnCorrect) QM_PUT(SyncWin) QM_PUT(KeepQOpen)
    QM_PUT(EnableHints) QM_PUT(EnableComments) QM_PUT(EnableTips) QM_PUT(EnableGraphics) QM_PUT(NoComment)
    QM_PUT(ShowForAllQ) QM_PUT(ShowForAllA) QM_PUT(AllQGraphic) QM_PUT(AllAGraphic) QM_PUT(EnableC)
    QM_PUT(CRate) QM_PUT(EnableJ) QM_PUT(JRate) QM_PUT(FlashCI) QM_PUT(EnableAudioVideo)
    QM_PUT(EnableRTFLinks) QM_PUT(AutoPlayAudio) QM_PUT(AutoPilot) QM_PUT(AutoQTime) QM_PUT(AutoATime)
#undef QM_PUT
}

// ---------------------------------------------------------------- the form

TFOptionsDlg::TFOptionsDlg(OptionsEffects effects, kit::RichStyleSheet* styles, QWidget* parent)
    : QDialog(parent), m_effects(std::move(effects)), m_styles(styles)
{
    setObjectName(QStringLiteral("FOptionsDlg"));
    setWindowTitle(QStringLiteral("Quizmark Options"));
    // Help is reached through the Help button and F1, so the title-bar help button is removed.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    // Every page caption stays in view: the dialog widens instead of scrolling its tabs.
    TabbedNotebook1->setUsesScrollButtons(false);
    // At a chosen font too large for the screen the pages scroll and the dialog stays on it.
    kit::KeepOnScreen(this);
    // The pages are built before the F1 shortcut, the filter loop and connectInterplay, since all
    // of them use the page widgets.
    setupColorsPage();
    setupDirectoriesPage();
    setupMiscPage();
    setupPairOrderPage();
    setupModesPage();
    setupViewPage();

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Only OK stays the default button, so Enter never triggers Cancel or Help.
    CancelBtn->setAutoDefault(false);
    HelpBtn = new QPushButton(QStringLiteral("&Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &TFOptionsDlg::okClicked);
    connect(CancelBtn, &QPushButton::clicked, this, &TFOptionsDlg::cancelClicked);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { kit::Help::show(DialogHelpContext, this); });

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(TabbedNotebook1, 1);
    layout->addLayout(buttons);

    // F1 opens the topic of the page in view; a page without one falls back to the dialog's.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] {
        // The array is indexed by tab position. An index outside 0..5 or an entry of 0 uses
        // DialogHelpContext.
        static const int pageContexts[] = {29, 41, 0, 3, 40, 39};
        const int page = TabbedNotebook1->currentIndex();
        const int context = page >= 0 && page < 6 ? pageContexts[page] : 0;
        kit::Help::show(context != 0 ? context : DialogHelpContext, this);
    });

    // Hints follow the program-tips option: a filter holds them back while it is off.
    for (QWidget* widget : findChildren<QWidget*>())
        widget->installEventFilter(this);

    // Only widgets that exist at this point carry the tooltip filter.
    connectInterplay();
    // FormCreate runs once per instance, while FormShow runs at every showing.
    FormCreate();
    // The first use shows the modes page; later ones the page shown last.
    TabbedNotebook1->setCurrentIndex(4);
}

void TFOptionsDlg::FormCreate()
{
    // The introduction colour is set from the introduction window itself.
    BBIntColor->hide();
}

void TFOptionsDlg::FormShow()
{
    // Lets FormHide run once for this showing.
    m_hidden = false;
    // Any ImageSet outside 0..5 becomes 0 before the skin list is filled.
    if (ImageSet < 0 || ImageSet > 5)
        ImageSet = 0;
    fillSkinList();
    setFont(StudyMainFont());
    // Called with false here, and with true from FormHide while a deck is open.
    if (m_effects.studyTimers)
        m_effects.studyTimers(false);
    // This and the other m_old snapshots are compared in AnyOptionOKClick to decide which change
    // flags to raise.
    m_oldRangeKind = static_cast<qint16>(RangeKind);

    // The tooltip filter follows the stored option for the whole showing, not the check box as it
    // is being edited.
    m_hints = EnableTips == 1;
    // The page whose caption FormHide saved is shown again; when no caption matches, the current
    // page stays.
    for (int i = 0; i < TabbedNotebook1->count(); ++i)
        if (TabbedNotebook1->tabText(i) == OptionsPage)
            TabbedNotebook1->setCurrentIndex(i);

    CBAllowColorCoding->setChecked(AllowColorCoding == 1);
    RGCSFont->setItemIndex(AnswerFontForStrings);
    (UseStartDIR == 1 ? RBUseStartDIR : RBUseLastOpenDIR)->setChecked(true);
    (UseGraphicsDIR == 1 ? RBUseGraphicsDIR : RBGSameAsQZS)->setChecked(true);
    (UseSoundDIR == 1 ? RBUseSoundDIR : RBAVSameAsQZS)->setChecked(true);
    (UseCJDIR == 1 ? RBUseCJDIR : RBCJSameAsQZS)->setChecked(true);
    EditStartDir->setText(StartDIR);
    EditGraphicsDir->setText(GraphicsDIR);
    EditSoundDir->setText(SoundDIR);
    EditCJDir->setText(CJDIR);
    ETextEditor->setText(TextEditor);
    EGraphicsEditor->setText(GraphicsEditor);
    // A compiled study file carries its own pictures and sounds.
    const bool ownFolders = FileKind != fkStudy;
    for (QGroupBox* group : {GBSourceDir, GBGraphicsDir, GBSoundDir})
        group->setEnabled(ownFolders);

    const std::pair<QCheckBox*, int> boxes[] = {
        {CBCenterH, Center},       {CBCenterV, CenterV},         {CBRTLQ, DefaultBiDirQ},
        {CBRTLA, DefaultBiDirA},   {CBCheckCase, CheckCase},     {CBCheckOrder, CheckOrder},
        {CBQOnly, QOnly},          {CBNoScale, NoScale},         {CBConfirmDelete, ConfirmDelete},
        {CBAllowMulti, AllowMulti}, {CBClearFIB, ClearFIB},      {CBRandomizeMC, RandomizeMC},
        {CBContinueOnCorrect, ContinueOnCorrect}, {CBSyncWin, SyncWin}, {CBKeepQOpen, KeepQOpen},
        {CBFlashCI, FlashCI},      {CBAutoPlayAudio, AutoPlayAudio}, {CBEnableAudioVideo, EnableAudioVideo},
        {CBEnableRTFLinks, EnableRTFLinks}};
    // Each box is checked only when its global is exactly 1.
    for (const auto& [box, value] : boxes)
        box->setChecked(value == 1);
    loadImages();

    m_oldEnableC = EnableC;
    m_oldEnableJ = EnableJ;
    CBEnableC->setChecked(EnableC == 1);
    CBEnableJ->setChecked(EnableJ == 1);
    EditCRate->setText(QString::number(CRate));
    EditJRate->setText(QString::number(JRate));

    // An exclusive group will not leave all of its buttons unchecked, so exclusivity is lifted
    // while they are cleared. Afterwards only the button whose id is QAMode is checked; when no
    // button has that id, none is.
    ModeGroup->setExclusive(false);
    for (QAbstractButton* button : ModeGroup->buttons())
        button->setChecked(false);
    ModeGroup->setExclusive(true);
    if (QAbstractButton* mode = ModeGroup->button(QAMode))
        mode->setChecked(true);
    m_oldQAMode = QAMode;

    (RandAnsFirst == 1 ? RBAtRandom : RBAlways)->setChecked(true);
    // The answer-first box is checked when either flag is set, and its two radios are usable only
    // while it is.
    const bool ansFirst = AnsFirst == 1 || RandAnsFirst == 1;
    CBAnsFirst->setChecked(ansFirst);
    RBAlways->setEnabled(ansFirst);
    RBAtRandom->setEnabled(ansFirst);

    CBIncludeDisabled->setChecked(IncludeDisabled == 1);
    // Checking one of the three unchecks the others: fill-in wins over multiple choice, which wins
    // over fill-in shown as standard.
    CBFIBAsStandard->setChecked(FIBAsStandardOn);
    CBPseudoMC->setChecked(PseudoMCOn);
    CBPseudoFIB->setChecked(PseudoFIBOn);
    for (QCheckBox* box : {CBFIBAsStandard, CBPseudoMC, CBPseudoFIB})
        box->setEnabled(false);

    CBMultiUser->setChecked(MultiUser == 1);
    // While multi-user is off, the local-store box keeps whatever state it had and is disabled.
    if (MultiUser == 1)
        CBStoreLocal->setChecked(StoreLocal == 1);
    CBStoreLocal->setEnabled(MultiUser == 1);

    const bool unscored = QAMode == qaBrowse || QAMode == qaFastTimed;
    // The timer box is checked only for a mode below qaBrowse. When it stays clear, the timer
    // controls are enabled unless the mode is browse or fast timed.
    CheckBoxUseTimer->setChecked(UseTimer == 1 && QAMode < qaBrowse);
    if (!(UseTimer == 1 && QAMode < qaBrowse))
        setTimerControlsEnabled(!unscored);
    CBShowCountdown->setChecked(ShowCountdown == 1);
    CBResume->setChecked(Resume == 1);
    EditNumSeconds->setText(QString::number(NumSeconds));

    m_oldOnePass = OnePass;
    m_oldTwoKLimit = TwoKLimit;
    m_oldNumerical = Numerical;
    m_oldReverse = Reverse;
    (OnePass == 1 ? RBOnePass : RBContinuous)->setChecked(true);
    (TwoKLimit == 1 ? RBStandardPairs : RBLargePairs)->setChecked(true);
    (Numerical == 1 ? RBNumerical : RBRandomOrder)->setChecked(true);
    (Reverse == 1 ? RBReverse : RBForward)->setChecked(true);
    CBGoToMode->setChecked(GoToMode == 1);
    EditLowRange->setText(QString::number(LowRange));
    EditHighRange->setText(QString::number(HighRange));
    EditLowLeitner->setText(QString::number(LowLeitner));
    EditHighLeitner->setText(QString::number(HighLeitner));

    const QStringList categories = RebuildCategoryNames();
    const bool anyCategory = !categories.isEmpty();
    // Without any category, a category range falls back to the entire file, and this is written to
    // the global at once, before OK.
    if (!anyCategory && RangeKind == rkCategory)
        RangeKind = rkEntireFile;
    RBUseNamedRange->setEnabled(anyCategory);
    switch (RangeKind) {
    case rkCategory: RBUseNamedRange->setChecked(true); break;
    case rkEntireFile: RBUseEntireFile->setChecked(true); break;
    case rkLeitnerBoxes: RBUseLeitnerRange->setChecked(true); break;
    // Every other kind, including rkPairRange as readControls writes it, selects the unnamed range
    // radio.
    default: RBNotNamed->setChecked(true); break;
    }
    // A radio already checked runs no handler: enable its edits here.
    if (RBUseNamedRange->isChecked())
        RBUseNamedRangeClick();
    else if (RBUseEntireFile->isChecked())
        RBUseEntireFileClick();
    else if (RBUseLeitnerRange->isChecked())
        RBUseLeitnerRangeClick();
    else
        RBNotNamedClick();
    // Selecting ranges needs both a category and the named-range radio.
    BBSelectRanges->setEnabled(anyCategory && RBUseNamedRange->isChecked());
    // No priority, browse and timed share one handler, and every other mode uses the list handler.
    // With no mode checked, neither runs.
    if (QAbstractButton* mode = ModeGroup->checkedButton()) {
        if (mode == RBNoPriority || mode == RBBrowseMode || mode == RBTimedMode)
            RBNoPriorityClick();
        else
            RBUseListClick();
    }
    // The order radios' handler is run for the same reason as the range handlers above.
    if (RBNumerical->isChecked())
        RBNumericalClick();
    else
        RBRandomOrderClick();

    CBEnableHints->setChecked(EnableHints == 1);
    CBEnableComments->setChecked(EnableComments == 1);
    CBEnableTips->setChecked(EnableTips == 1);
    CBEnableGraphics->setChecked(EnableGraphics == 1);
    CBNoComment->setChecked(NoComment == 1);
    CBShowForAllQ->setChecked(ShowForAllQ == 1);
    EAllQGraphic->setText(AllQGraphic);
    CBShowForAllA->setChecked(ShowForAllA == 1);
    EAllAGraphic->setText(AllAGraphic);
    CBAutoPilot->setChecked(AutoPilot == 1);
    EditAutoQTime->setText(QString::number(AutoQTime));
    EditAutoATime->setText(QString::number(AutoATime));
}

bool TFOptionsDlg::readControls(OptionValues& v)
{
    // Starting from the globals keeps options without a control, or with no radio chosen, at their
    // stored values.
    v = OptionValues::fromVariables();
    // Numbers first: a field that is not a whole number stores nothing at all.
    const std::pair<QLineEdit*, int*> numbers[] = {
        {EditNumSeconds, &v.NumSeconds},   {EditLowRange, &v.LowRange},   {EditHighRange, &v.HighRange},
        {EditLowLeitner, &v.LowLeitner},   {EditHighLeitner, &v.HighLeitner}, {EditCRate, &v.CRate},
        {EditJRate, &v.JRate},             {EditAutoQTime, &v.AutoQTime}, {EditAutoATime, &v.AutoATime}};
    for (const auto& [edit, target] : numbers) {
        bool ok = false;
        // Surrounding spaces are allowed, so " 12 " is read as 12, while "" or "1.5" fails.
        const int number = edit->text().trimmed().toInt(&ok);
        // The page holding the bad field is brought into view and the field is selected. The
        // partly filled values are discarded by the caller.
        if (!ok) {
            for (int i = 0; i < TabbedNotebook1->count(); ++i)
                if (TabbedNotebook1->widget(i)->isAncestorOf(edit))
                    TabbedNotebook1->setCurrentIndex(i);
            kit::Dialogs::show(QStringLiteral("'%1' is not a valid integer value").arg(edit->text()), this);
            edit->setFocus();
            edit->selectAll();
            return false;
        }
        *target = number;
    }

    v.AllowColorCoding = checked(CBAllowColorCoding);
    v.AnswerFontForStrings = RGCSFont->itemIndex();
    // When neither radio is checked, both flags keep their stored values.
    if (RBUseLastOpenDIR->isChecked()) {
        v.UseLastOpenDIR = 1;
        v.UseStartDIR = 0;
    } else if (RBUseStartDIR->isChecked()) {
        v.UseLastOpenDIR = 0;
        v.UseStartDIR = 1;
    }
    v.StartDIR = withTrailingSeparator(EditStartDir->text(), StartDIR);
    v.UseGraphicsDIR = checked(RBUseGraphicsDIR);
    v.GraphicsDIR = withTrailingSeparator(EditGraphicsDir->text(), GraphicsDIR);
    v.UseSoundDIR = checked(RBUseSoundDIR);
    v.SoundDIR = withTrailingSeparator(EditSoundDir->text(), SoundDIR);
    v.UseCJDIR = checked(RBUseCJDIR);
    v.CJDIR = withTrailingSeparator(EditCJDir->text(), CJDIR);
    v.TextEditor = ETextEditor->text();
    v.GraphicsEditor = EGraphicsEditor->text();

    // A checked id below qaEqual leaves the stored mode in place.
    if (ModeGroup->checkedId() >= qaEqual)
        v.QAMode = ModeGroup->checkedId();
    // Always gives AnsFirst 1 and RandAnsFirst 0, at random gives 0 and 1, and an unchecked box
    // gives 0 and 0.
    if (CBAnsFirst->isChecked()) {
        v.AnsFirst = RBAlways->isChecked() ? 1 : 0;
        v.RandAnsFirst = 1 - v.AnsFirst;
    } else {
        v.AnsFirst = 0;
        v.RandAnsFirst = 0;
    }
    v.IncludeDisabled = checked(CBIncludeDisabled);
    v.FIBAsStandardOn = CBFIBAsStandard->isChecked();
    v.PseudoMCOn = CBPseudoMC->isChecked();
    v.PseudoFIBOn = CBPseudoFIB->isChecked();
    v.MultiUser = checked(CBMultiUser);
    v.StoreLocal = checked(CBStoreLocal);
    v.UseTimer = checked(CheckBoxUseTimer);
    v.ShowCountdown = checked(CBShowCountdown);
    v.Resume = checked(CBResume);
    v.OnePass = checked(RBOnePass);
    v.TwoKLimit = checked(RBStandardPairs);
    v.Numerical = checked(RBNumerical);
    v.Reverse = checked(RBReverse);
    v.GoToMode = checked(CBGoToMode);
    // When none of the first three radios is checked, the kind is rkPairRange.
    v.RangeKind = RBUseNamedRange->isChecked()     ? rkCategory
                  : RBUseEntireFile->isChecked()   ? rkEntireFile
                  : RBUseLeitnerRange->isChecked() ? rkLeitnerBoxes
                                                   : rkPairRange;
    v.Center = checked(CBCenterH);
    v.CenterV = checked(CBCenterV);
    v.DefaultBiDirQ = checked(CBRTLQ);
    v.DefaultBiDirA = checked(CBRTLA);
    v.CheckCase = checked(CBCheckCase);
    v.CheckOrder = checked(CBCheckOrder);
    v.QOnly = checked(CBQOnly);
    v.NoScale = checked(CBNoScale);
    v.ConfirmDelete = checked(CBConfirmDelete);
    v.AllowMulti = checked(CBAllowMulti);
    v.ClearFIB = checked(CBClearFIB);
    v.RandomizeMC = checked(CBRandomizeMC);
    v.ContinueOnCorrect = checked(CBContinueOnCorrect);
    v.SyncWin = checked(CBSyncWin);
    v.KeepQOpen = checked(CBKeepQOpen);
    v.EnableHints = checked(CBEnableHints);
    v.EnableComments = checked(CBEnableComments);
    v.EnableTips = checked(CBEnableTips);
    v.EnableGraphics = checked(CBEnableGraphics);
    v.NoComment = checked(CBNoComment);
    v.ShowForAllQ = checked(CBShowForAllQ);
    v.AllQGraphic = EAllQGraphic->text();
    v.ShowForAllA = checked(CBShowForAllA);
    v.AllAGraphic = EAllAGraphic->text();
    v.EnableC = checked(CBEnableC);
    v.EnableJ = checked(CBEnableJ);
    v.FlashCI = checked(CBFlashCI);
    v.EnableAudioVideo = checked(CBEnableAudioVideo);
    v.EnableRTFLinks = checked(CBEnableRTFLinks);
    v.AutoPlayAudio = checked(CBAutoPlayAudio);
    v.AutoPilot = checked(CBAutoPilot);
    return true;
}

// Returns false to keep the dialog open. On success it leaves 1, or 3 when the larger pair limit
// was accepted, as the dialog result that okClicked passes to done.
bool TFOptionsDlg::AnyOptionOKClick()
{
    OptionValues values;
    if (!readControls(values))
        return false;
    // Store, validate, and put everything back when the values do not pass, so that a refused OK
    // leaves the options exactly as they were.
    const OptionValues before = OptionValues::fromVariables();
    values.store();
    if (!optionsPass()) {
        before.store();
        return false;
    }

    int result = 1;
    // Only a switch into browse mode from another mode records the mode and pair to return to.
    if (values.QAMode == qaBrowse && before.QAMode != qaBrowse) {
        ModeBeforeBrowse = before.QAMode;
        PairBeforeBrowse = CurrentPairNo;
    }
    // Whether the run is unscored follows from the mode itself; the timer's pace is set here for
    // a run that is going on (a paused fast flash keeps its pair), and by every showing.
    if (FQuestion && FQuestion->Timer2)
        FQuestion->Timer2->setInterval(QuestionTimerInterval());
    // These flags are only raised here and never lowered.
    if (QAMode != m_oldQAMode)
        ModeChanged = 1;
    if (OnePass == 1 && m_oldOnePass != 1)
        SwitchedToOnePass = 1;
    // Moving from the 2000 to the 4095 limit needs confirmation. A refusal writes TwoKLimit back
    // to 1 directly in the global, after validation has passed.
    if (TwoKLimit == 0 && m_oldTwoKLimit != 0) {
        const auto answer = kit::Dialogs::message(
            QStringLiteral("Confirm"),
            QStringLiteral("You are changing the Pair character limit from 2000 to 4095 characters for EACH HALF of "
                           "the Pair. Source files created or edited with this setting cannot be read by versions of "
                           "Quizmark older than v6.0. Are you sure you want to use the 4095 character limit?"),
            kit::MsgIcon::Question, kit::MsgButtons::YesNo, this);
        if (answer == kit::MsgResult::Yes) {
            result = 3;
            kit::Dialogs::show(QStringLiteral("The Q or A character limit has been increased to 4095 characters per "
                                              "Q or A.  The file will now be closed and reopened with this setting."),
                               this);
        } else {
            TwoKLimit = 1;
            kit::Dialogs::show(QStringLiteral("The Pair character limit will remain at 2000 characters."), this);
        }
    }
    if (Numerical == 1 && m_oldNumerical != 1)
        OrderChangedToNumerical = 1;
    if (Numerical == 0 && m_oldNumerical != 0)
        OrderChangedToRandom = 1;
    if (Reverse != m_oldReverse)
        DirectionChanged = 1;
    // A change to a category range raises its own flag, and any other change of kind raises
    // RangeKindChanged.
    if (RangeKind != m_oldRangeKind) {
        if (RangeKind == rkCategory)
            RangeChangedToCategory = 1;
        else
            RangeKindChanged = 1;
    }

    // The effects run once, after the options are in place.
    if (m_effects.mainWindowHints)
        m_effects.mainWindowHints(EnableTips == 1);
    // Each callback is optional and is skipped when empty.
    if (PseudoMCOn && m_effects.buildAutoMultipleChoice)
        m_effects.buildAutoMultipleChoice();
    // Cheers and jeers are created only when at least one of them has just been turned on.
    const bool cheersTurnedOn = (EnableC == 1 && m_oldEnableC != 1) || (EnableJ == 1 && m_oldEnableJ != 1);
    if (cheersTurnedOn && m_effects.createCheersAndJeers)
        m_effects.createCheersAndJeers();
    if (AutoPilot == 1 && m_effects.disableReplayIntro)
        m_effects.disableReplayIntro();
    // The study window shows its pair again with the new options (its centring among them); a
    // new mode gives the windows of its own kind of run.
    if (DeckOpen) {
        // A mode change and a refresh are exclusive: the mode callback receives the old mode
        // instead of the study window being refreshed.
        if (QAMode != m_oldQAMode && m_effects.changeStudyMode)
            m_effects.changeStudyMode(m_oldQAMode);
        else if (m_effects.refreshStudyWindow)
            m_effects.refreshStudyWindow(true);
    }
    setResult(result);
    return true;
}

// Returns false to keep the dialog open when the options in effect fail validation; otherwise the
// result is 2.
bool TFOptionsDlg::CancelBtnClick()
{
    // Nothing the controls hold has been stored; only the options in effect are checked, as
    // they may have come from a file the user edited.
    if (!optionsPass())
        return false;
    // Unlike OK, the refresh is called with false.
    if (DeckOpen && m_effects.refreshStudyWindow)
        m_effects.refreshStudyWindow(false);
    setResult(2);
    return true;
}

void TFOptionsDlg::okClicked()
{
    // result() is the 1 or 3 set by AnyOptionOKClick.
    if (AnyOptionOKClick())
        done(result());
}

void TFOptionsDlg::cancelClicked()
{
    if (CancelBtnClick())
        done(2);
}

// Esc and the close button leave the dialog open when Cancel's check fails.
void TFOptionsDlg::reject()
{
    // Esc and the window's close button go through Cancel's checks too.
    cancelClicked();
}

bool TFOptionsDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Swallowing the tooltip event stops any hint from appearing while tips were off at showing.
    if (event->type() == QEvent::ToolTip && !m_hints)
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFOptionsDlg::FormHide()
{
    // Both hideEvent and ShowModal call FormHide, so the second call in a showing does nothing.
    if (m_hidden)
        return;
    m_hidden = true;
    // FormShow matches this caption to bring the same page back.
    OptionsPage = TabbedNotebook1->tabText(TabbedNotebook1->currentIndex());
    if (DeckOpen && m_effects.studyTimers)
        m_effects.studyTimers(true);
}

void TFOptionsDlg::hideEvent(QHideEvent* event)
{
    // The base handler runs first, then the page is recorded and the timers are handed back.
    QDialog::hideEvent(event);
    FormHide();
}

int TFOptionsDlg::ShowModal()
{
    FormShow();
    // Eliding is reset at every showing because an earlier showing may have left ElideRight on.
    TabbedNotebook1->setElideMode(Qt::ElideNone);
    adjustSize();
    // Wider than the screen at a large chosen font: the page captions are shortened to fit.
    if (width() > kit::WindowRoom(this).width()) {
        TabbedNotebook1->setElideMode(Qt::ElideRight);
        adjustSize();
    }
    // The dialog is centred on the available area of the screen it is on.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    const int result = kit::Dialogs::execModal(this);
    // Called here as well in case execModal returns without a hide event having reached FormHide.
    FormHide();
    return result;
}

} // namespace qm
