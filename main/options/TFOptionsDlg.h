#pragma once

// The options dialog: the deck's study and display options and a few program settings on six
// pages. OK reads and checks every field first and stores all of them or none; the colour, font,
// skin, image-set and re-enable buttons act at once. The .cpp is split by topic: TFOptionsDlg.cpp
// (show, OK, Cancel, hide), TFOptionsDlg_Pages.cpp (building the pages), TFOptionsDlg_Controls.cpp
// (the handlers that enable related controls, the mode dialogs), TFOptionsDlg_Appearance.cpp
// (colours, fonts, skins, pictures, pickers).

#include "kit/base/RichDocument.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace qm {

class RadioGroup;

/// Every option variable the dialog's OK stores, read from the variables or from the controls.
struct OptionValues {
    int AllowColorCoding = 0, AnswerFontForStrings = 0;
    int UseLastOpenDIR = 0, UseStartDIR = 0;
    QString StartDIR;
    int UseGraphicsDIR = 0, UseSoundDIR = 0, UseCJDIR = 0;
    QString GraphicsDIR, SoundDIR, CJDIR, TextEditor, GraphicsEditor;
    int QAMode = 1, AnsFirst = 0, RandAnsFirst = 0, IncludeDisabled = 0;
    bool FIBAsStandardOn = false, PseudoMCOn = false, PseudoFIBOn = false;
    int MultiUser = 0, StoreLocal = 0, UseTimer = 0, ShowCountdown = 0, Resume = 0;
    int NumSeconds = 0, LowRange = 0, HighRange = 0, LowLeitner = 0, HighLeitner = 0;
    int OnePass = 0, TwoKLimit = 0, Numerical = 0, Reverse = 0, GoToMode = 0, RangeKind = 0;
    int Center = 0, CenterV = 0, DefaultBiDirQ = 0, DefaultBiDirA = 0, CheckCase = 0, CheckOrder = 0;
    int QOnly = 0, NoScale = 0, ConfirmDelete = 0, AllowMulti = 0, ClearFIB = 0, RandomizeMC = 0;
    int ContinueOnCorrect = 0, SyncWin = 0, KeepQOpen = 0, EnableHints = 0, EnableComments = 0;
    int EnableTips = 0, EnableGraphics = 0, NoComment = 0, ShowForAllQ = 0, ShowForAllA = 0;
    QString AllQGraphic, AllAGraphic;
    int EnableC = 0, CRate = 0, EnableJ = 0, JRate = 0;
    int FlashCI = 0, EnableAudioVideo = 0, EnableRTFLinks = 0, AutoPlayAudio = 0;
    int AutoPilot = 0, AutoQTime = 0, AutoATime = 0;

    static OptionValues fromVariables();
    void store() const;
    bool operator==(const OptionValues&) const = default;
};

/// What OK and Cancel do beyond the option variables; the main window fills them, tests count them.
/// An empty member does nothing.
struct OptionsEffects {
    std::function<void()> buildAutoMultipleChoice;
    std::function<void()> createCheersAndJeers;
    /// Shows the pair again with the new options (OK) or brings the study window back (Cancel).
    std::function<void(bool rerun)> refreshStudyWindow;
    /// OK changed the mode (from the mode given) while a deck is open: the study windows take the
    /// new mode (empty: the study window is refreshed as for any other change).
    std::function<void(int fromMode)> changeStudyMode;
    /// Stops (false) or restarts (true) the study windows' timers.
    std::function<void(bool run)> studyTimers;
    std::function<void(bool on)> mainWindowHints;
    std::function<void()> disableReplayIntro;
    std::function<void(const QColor&)> mainWindowColor;
    std::function<void(const QColor&)> questionColor;
    std::function<void(const QColor&)> answerColor;
    std::function<void(const QFont&, const QColor&)> mainWindowFont;
    /// A default font (text style 1 or 2) was chosen: the deck's documents take it.
    std::function<void(int index, const kit::RichTextStyle& chosen)> reformatDeck;
    std::function<void()> applySkin;
    std::function<QColor()> skinColor;
    std::function<QPixmap(int index)> answerImage;
};

class TFOptionsDlg : public QDialog {
    Q_OBJECT
public:
    /// styles: the question style sheet whose text styles 0..2 are the menu, question and answer
    /// fonts (null: the font buttons only store the variables).
    explicit TFOptionsDlg(OptionsEffects effects = {}, kit::RichStyleSheet* styles = nullptr,
                          QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    void FormHide();
    /// OK: stores every field when all parse and the options pass validation; false keeps the
    /// dialog open with nothing changed.
    bool AnyOptionOKClick();
    /// Cancel: false when the options in effect do not pass validation (the dialog stays open).
    bool CancelBtnClick();
    /// Shows the dialog modally; 1 OK, 2 Cancel, 3 OK after raising the pair character limit.
    int ShowModal();

    // interplay of the controls
    void RBNumericalClick();
    void RBRandomOrderClick();
    void RBNotNamedClick();
    void RBUseEntireFileClick();
    void RBUseLeitnerRangeClick();
    void RBUseNamedRangeClick();
    void BBSelectRangesClick();
    void RBNoPriorityClick();
    void RBUseListClick();
    void BBFrequencyClick();
    void CBAnsFirstClick();
    void CBPseudoMCClick();
    void CBPseudoFIBClick();
    void CBFIBAsStandardClick();
    void CBSyncWinClick(QCheckBox* sender);
    void BBReEnableListClick();

    // appearance and pickers
    void BBMWColorClick(QPushButton* sender);
    void BBQFontClick();
    void BBAFontClick();
    void BBMDFontClick();
    void CBSkinsChange();
    void CBSkinsDropDown();
    void BBToggleImageListClick();
    void BQZSDirClick(QPushButton* sender);
    void BAllQGraphicClick(QPushButton* sender);
    void BTextEditorClick(QPushButton* sender);

    /// The controls into values; a field that is not a whole number is reported, focused, and gives false.
    bool readControls(OptionValues& values);

    QTabWidget* TabbedNotebook1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

    // Colors/Fonts
    QPushButton *BBMWColor = nullptr, *BBQColor = nullptr, *BBAColor = nullptr, *BBIntColor = nullptr;
    QCheckBox* CBAllowColorCoding = nullptr;
    QPushButton *BBQFont = nullptr, *BBAFont = nullptr, *BBMDFont = nullptr;
    RadioGroup* RGCSFont = nullptr;
    // Directories
    QGroupBox *GBSourceDir = nullptr, *GBGraphicsDir = nullptr, *GBSoundDir = nullptr, *GBCJDir = nullptr;
    QRadioButton *RBUseLastOpenDIR = nullptr, *RBUseStartDIR = nullptr;
    QRadioButton *RBGSameAsQZS = nullptr, *RBUseGraphicsDIR = nullptr;
    QRadioButton *RBAVSameAsQZS = nullptr, *RBUseSoundDIR = nullptr;
    QRadioButton *RBCJSameAsQZS = nullptr, *RBUseCJDIR = nullptr;
    QLineEdit *EditStartDir = nullptr, *EditGraphicsDir = nullptr, *EditSoundDir = nullptr, *EditCJDir = nullptr;
    QPushButton *BQZSDir = nullptr, *BGraphicsDir = nullptr, *BAVDir = nullptr, *BCJDir = nullptr;
    QLineEdit *ETextEditor = nullptr, *EGraphicsEditor = nullptr;
    QPushButton *BTextEditor = nullptr, *BGraphicsEditor = nullptr;
    // Misc/Audio
    QCheckBox *CBCheckCase = nullptr, *CBCheckOrder = nullptr, *CBClearFIB = nullptr, *CBRandomizeMC = nullptr;
    QCheckBox *CBContinueOnCorrect = nullptr, *CBStoreLocal = nullptr, *CBConfirmDelete = nullptr;
    QCheckBox *CBAllowMulti = nullptr, *CBFlashCI = nullptr;
    QPushButton* BBToggleImageList = nullptr;
    QLabel *Image1 = nullptr, *Image2 = nullptr;
    QCheckBox *CBEnableAudioVideo = nullptr, *CBAutoPlayAudio = nullptr, *CBEnableRTFLinks = nullptr;
    QCheckBox *CBEnableC = nullptr, *CBEnableJ = nullptr;
    QLineEdit *EditCRate = nullptr, *EditJRate = nullptr;
    // Pair Order/Size
    QRadioButton *RBOnePass = nullptr, *RBContinuous = nullptr, *RBStandardPairs = nullptr, *RBLargePairs = nullptr;
    QRadioButton *RBNumerical = nullptr, *RBRandomOrder = nullptr, *RBForward = nullptr, *RBReverse = nullptr;
    QPushButton* BBFrequencyPOS = nullptr;
    QCheckBox* CBGoToMode = nullptr;
    QRadioButton *RBUseEntireFile = nullptr, *RBNotNamed = nullptr, *RBUseLeitnerRange = nullptr,
                 *RBUseNamedRange = nullptr;
    QLineEdit *EditLowRange = nullptr, *EditHighRange = nullptr, *EditLowLeitner = nullptr,
              *EditHighLeitner = nullptr;
    QPushButton* BBSelectRanges = nullptr;
    // Q&A Modes
    QRadioButton *RBNoPriority = nullptr, *RBUseList = nullptr, *RBUseRange = nullptr, *RBUseHistory = nullptr;
    QRadioButton *RBUseLeitner = nullptr, *RBBrowseMode = nullptr, *RBTimedMode = nullptr;
    QButtonGroup* ModeGroup = nullptr;
    QCheckBox* CBAnsFirst = nullptr;
    QRadioButton *RBAlways = nullptr, *RBAtRandom = nullptr;
    QCheckBox* CheckBoxUseTimer = nullptr;
    QLineEdit* EditNumSeconds = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox *CBShowCountdown = nullptr, *CBPseudoMC = nullptr, *CBPseudoFIB = nullptr;
    QCheckBox *CBFIBAsStandard = nullptr, *CBIncludeDisabled = nullptr, *CBMultiUser = nullptr, *CBResume = nullptr;
    QPushButton *BBFrequency = nullptr, *BBReEnableList = nullptr;
    // View
    QCheckBox* CBAutoPilot = nullptr;
    QLineEdit *EditAutoQTime = nullptr, *EditAutoATime = nullptr;
    QComboBox* CBSkins = nullptr;
    QCheckBox *CBSyncWin = nullptr, *CBKeepQOpen = nullptr, *CBCenterH = nullptr, *CBCenterV = nullptr;
    QCheckBox *CBNoScale = nullptr, *CBQOnly = nullptr, *CBRTLQ = nullptr, *CBRTLA = nullptr;
    QCheckBox *CBEnableHints = nullptr, *CBEnableComments = nullptr, *CBEnableGraphics = nullptr;
    QCheckBox *CBEnableTips = nullptr, *CBNoComment = nullptr, *CBShowForAllQ = nullptr, *CBShowForAllA = nullptr;
    QLineEdit *EAllQGraphic = nullptr, *EAllAGraphic = nullptr;
    QPushButton *BAllQGraphic = nullptr, *BAllAGraphic = nullptr;

protected:
    void hideEvent(QHideEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupColorsPage();
    void setupDirectoriesPage();
    void setupMiscPage();
    void setupPairOrderPage();
    void setupModesPage();
    void setupViewPage();
    void connectInterplay();
    void fillSkinList();
    void colorSkinBox();
    void loadImages();
    void setTimerControlsEnabled(bool enabled);
    void okClicked();
    void cancelClicked();
    void chooseDefaultFont(int styleIndex);

    OptionsEffects m_effects;
    kit::RichStyleSheet* m_styles = nullptr;
    // The values some options had when the dialog was shown: OK compares with them.
    int m_oldQAMode = 0, m_oldRangeKind = 0, m_oldOnePass = 0, m_oldTwoKLimit = 0, m_oldNumerical = 0;
    int m_oldReverse = 0, m_oldEnableC = 0, m_oldEnableJ = 0;
    bool m_hidden = true;
    bool m_hints = true;
};

/// A text style of the question style sheet takes a chosen default font: style `index` becomes
/// `chosen`, and every derived style (3 and up) that used the old font's name takes the new name,
/// and the new size, style set and colour where each equalled the old one.
void ApplyDefaultFont(kit::RichStyleSheet& styles, int index, const kit::RichTextStyle& chosen);

/// Custom colour text "RRGGBB" (six hex digits) into a colour; anything else gives nullopt.
std::optional<QColor> ParseCustomColor(const QString& text);

} // namespace qm
