#include "editor/TFEditor.h"

#include "core/Settings.h"
#include "editor/EditorPages.h"
#include "editor/EditorTextTools.h"
#include "kit/widgets/Help.h"
#include "kit/widgets/RichEdit.h"
#include "kit/widgets/ScreenFit.h"
#include "kit/widgets/WindowPlace.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

bool IsEditorPlaceholder(const QString& text)
{
    return IsPlaceholderText(text, true) || IsPlaceholderText(text, false);
}

namespace {

template <typename W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

const QStringList PageNames{QStringLiteral("&Question Text"),    QStringLiteral("&Answer Text"),
                            QStringLiteral("Associated &Files"), QStringLiteral("Hints/&Comments"),
                            QStringLiteral("Ta&ble View"),       QStringLiteral("Q&uickDeck")};

/// At most `limit` characters can be typed into the box. Text the program puts there (a pair's
/// category from the deck, an entry picked from the list) keeps its whole length, and the user may
/// edit such a text as long as the edit does not make it longer.
class TypingLimit : public QValidator {
public:
    TypingLimit(int limit, QLineEdit* edit)
        : QValidator(edit), m_limit(limit), m_edit(edit)
    {
    }

    State validate(QString& input, int& /*pos*/) const override
    {
        // Text set by the program arrives here unmodified; typed text has set the modified flag.
        if (!m_edit->isModified()) {
            m_given = static_cast<int>(input.size());
            return Acceptable;
        }
        return input.size() <= std::max(m_limit, m_given) ? Acceptable : Invalid;
    }

private:
    int m_limit;
    QLineEdit* m_edit;
    mutable int m_given = 0;
};

} // namespace

TFEditor::TFEditor(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FEditor"));
    setWindowTitle(QStringLiteral("Quizmark Q&A Editor"));
    setupPages();
    setupPanel();
    connectHandlers();
    setupAttachments();
    TextTools = new EditorTextTools(this);
    FormCreate();
}

TFEditor::~TFEditor()
{
    FormDestroy();
    if (FEditor == this)
        FEditor = nullptr;
}

void TFEditor::setupPages()
{
    Notebook = named(new QStackedWidget(this), QStringLiteral("Notebook"));
    QuestionPage = named(new EditorQuestionPage(Notebook), QStringLiteral("TabSheetQuestion"));
    AnswerPage = named(new EditorAnswerPage(Notebook), QStringLiteral("TabSheetAnswer"));
    FilesPage = named(new EditorFilesPage(Notebook), QStringLiteral("TabSheetFiles"));
    HintsPage = named(new EditorHintsPage(Notebook), QStringLiteral("TabSheetHints"));
    TablePage = named(new EditorTablePage(Notebook), QStringLiteral("TabSheetTable"));
    QuickDeckPage = named(new EditorQuickDeckPage(Notebook), QStringLiteral("TabSheetQuickDeck"));
    for (QWidget* page :
         std::initializer_list<QWidget*>{QuestionPage, AnswerPage, FilesPage, HintsPage, TablePage, QuickDeckPage})
        Notebook->addWidget(new kit::PageScroller(page, [this] { return kit::PageRoom(this, Notebook); }, Notebook));
    // A window the layout made larger than the screen (a large chosen font) comes back onto it.
    kit::KeepOnScreen(this);
    TabSet = named(new QTabBar(this), QStringLiteral("TabSet"));
    TabSet->setShape(QTabBar::RoundedSouth);
    TabSet->setExpanding(false);
    // Every page stays one click away: without scroll arrows the bar asks for the width of all
    // its tabs, and the window's minimum size makes room for it (FitTabsToScreen).
    TabSet->setUsesScrollButtons(false);
    TabSet->setElideMode(Qt::ElideNone);

    QMemo = QuestionPage->QMemo;
    EMC = QuestionPage->EMC;
    CBMC = QuestionPage->CBMC;
    RBAll = QuestionPage->RBAll;
    RBNone = QuestionPage->RBNone;
    RBCorrect = QuestionPage->RBCorrect;
    Label26 = QuestionPage->Label26;
    RBStandard = QuestionPage->RBStandard;
    RBMultipleChoice = QuestionPage->RBMultipleChoice;
    RBFillIn = QuestionPage->RBFillIn;
    RBTrueFalse = QuestionPage->RBTrueFalse;
    RBYesNo = QuestionPage->RBYesNo;
    PGlossaryQ = QuestionPage->PGlossaryQ;
    GBMultipleChoice = QuestionPage->GBMultipleChoice;
    AMemo = AnswerPage->AMemo;
    EFIB = AnswerPage->EFIB;
    LabelFIB = AnswerPage->LabelFIB;
    CBConjugate = AnswerPage->CBConjugate;
    LPairKindA = AnswerPage->LPairKind;
    PGlossaryA = AnswerPage->PGlossaryA;
    GBFillIn = AnswerPage->GBFillIn;
    EQAVI = FilesPage->Q.AVI;
    EQBMP = FilesPage->Q.BMP;
    EAAVI = FilesPage->A.AVI;
    EABMP = FilesPage->A.BMP;
    EH = HintsPage->EH;
    ECMT = HintsPage->ECMT;
    RichViewEdit1 = TablePage->RichViewEdit1;
    SETableFont = TablePage->SETableFont;
    CBOneLineTable = TablePage->CBOneLineTable;
    CBUpdateGrid = TablePage->CBUpdateGrid;
    BBUpdateGrid = TablePage->BBUpdateGrid;
    QQDMemo = QuickDeckPage->QQDMemo;
    AQDMemo = QuickDeckPage->AQDMemo;
    GBQDQuestion = QuickDeckPage->GBQDQuestion;
    LPairKindQD = QuickDeckPage->LPairKind;
}

void TFEditor::setupPanel()
{
    TPanel1 = named(new QWidget(this), QStringLiteral("TPanel1"));
    auto* panel = new QVBoxLayout(TPanel1);
    panel->setContentsMargins(4, 4, 4, 4);
    auto button = [this](const char* name, const QString& caption) {
        auto* b = named(new QPushButton(caption, TPanel1), QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    panel->addWidget(new QLabel(QStringLiteral("Category of this Pair"), TPanel1));
    ECategory = named(new QComboBox(TPanel1), QStringLiteral("ECategory"));
    ECategory->setEditable(true);
    ECategory->setInsertPolicy(QComboBox::NoInsert);
    // A limit on typing only: a maximum length would also cut a longer category loaded from the
    // deck, and saving the pair would then write the cut name.
    ECategory->setValidator(new TypingLimit(20, ECategory->lineEdit()));
    panel->addWidget(ECategory);
    BBSave = button("BBSave", QStringLiteral("&Save"));
    panel->addWidget(BBSave);
    auto* navigate = new QHBoxLayout;
    BBDown = button("BBDown", QStringLiteral("(Ctrl P)"));
    BBDown->setToolTip(QStringLiteral("Previous pair"));
    BBUp = button("BBUp", QStringLiteral("(Ctrl N)"));
    BBUp->setToolTip(QStringLiteral("Next pair"));

    navigate->addWidget(BBDown);
    navigate->addWidget(BBUp);
    panel->addLayout(navigate);
    auto* goTo = new QHBoxLayout;
    BBGoToPair = button("BBGoToPair", QStringLiteral("Go to Pair #"));
    EGoToPair = named(new QLineEdit(TPanel1), QStringLiteral("EGoToPair"));
    EGoToPair->setMaximumWidth(60);
    goTo->addWidget(BBGoToPair);
    goTo->addWidget(EGoToPair);
    panel->addLayout(goTo);
    BBClose = button("BBClose", QStringLiteral("Clos&e"));
    BBAddPair = button("BBAddPair", QStringLiteral("&Insert  "));
    BBAddAtEnd = button("BBAddAtEnd", QStringLiteral("Add at End (Ctrl L)"));
    // Ctrl+P, Ctrl+N and Ctrl+L act at once, as the key comes. A button's own shortcut clicks it
    // a tenth of a second later (it shows the press first), and the keys the user typed meanwhile
    // went into the pair being left instead of the next one.
    const auto shortcut = [this](const char* keys, QPushButton* button, void (TFEditor::*handler)()) {
        auto* key = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
        connect(key, &QShortcut::activated, this, [this, button, handler] {
            if (button->isEnabled() && button->isVisible())
                (this->*handler)();
        });
    };
    shortcut("Ctrl+P", BBDown, &TFEditor::BBDownClick);
    shortcut("Ctrl+N", BBUp, &TFEditor::BBUpClick);
    shortcut("Ctrl+L", BBAddAtEnd, &TFEditor::BBAddAtEndClick);
    BBDeletePair = button("BBDeletePair", QStringLiteral("&Delete"));
    BBCopyPairTo = button("BBCopyPairTo", QStringLiteral("Copy Pair To..."));
    BBMovePairTo = button("BBMovePairTo", QStringLiteral("Move Pair To..."));
    BBFind = button("BBFind", QStringLiteral("Find/Replace Te&xt"));
    BBSpellPair = button("BBSpellPair", QStringLiteral("Spell Check Pair"));
    BBRunPair = button("BBRunPair", QStringLiteral("&Run Pair"));
    BBHelp = button("BBHelp", QStringLiteral("&Help"));
    for (QPushButton* b : {BBClose, BBAddPair, BBAddAtEnd, BBDeletePair, BBCopyPairTo, BBMovePairTo, BBFind,
                           BBSpellPair, BBRunPair, BBHelp})
        panel->addWidget(b);
    CBAutoResetPage =
        named(new QCheckBox(QStringLiteral("Auto-reset Pa&ge"), TPanel1), QStringLiteral("CBAutoResetPage"));
    CBOpenToRavevAdid =
        named(new QCheckBox(QStringLiteral("Open To QuickDeck"), TPanel1), QStringLiteral("CBOpenToRavevAdid"));
    panel->addWidget(CBAutoResetPage);
    panel->addWidget(CBOpenToRavevAdid);
    // The formatting toolbar sits above the pages, where the boxes give up the height it takes.
    ToolBar1 = named(new QToolBar(this), QStringLiteral("ToolBar1"));
    Panel10 = named(new QWidget(TPanel1), QStringLiteral("Panel10"));
    panel->addWidget(Panel10);
    panel->addStretch(1);

    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(ToolBar1);
    left->addWidget(Notebook, 1);
    left->addWidget(TabSet);
    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->addLayout(left, 1);
    main->addWidget(TPanel1);
}

QList<kit::RichEdit*> TFEditor::pairBoxes() const
{
    QList<kit::RichEdit*> boxes{QMemo, AMemo, QQDMemo, AQDMemo};
    for (auto* b : EMC)
        boxes.append(b);
    for (auto* b : EFIB)
        boxes.append(b);
    for (auto* b : EH)
        boxes.append(b);
    for (auto* b : ECMT)
        boxes.append(b);
    return boxes;
}

void TFEditor::connectHandlers()
{
    connectGlossary();
    connect(TabSet, &QTabBar::currentChanged, this, &TFEditor::TabSetClick);
    connect(Notebook, &QStackedWidget::currentChanged, this, &TFEditor::NotebookPageChanged);
    for (kit::RichEdit* box : pairBoxes()) {
        connect(box, &kit::RichEdit::edited, this, [this, box] { IsDirtyClick(box); });
        box->installEventFilter(this);
    }
    connect(ECategory, &QComboBox::editTextChanged, this, [this] { IsDirtyClick(ECategory); });
    for (QLineEdit* edit : {EQAVI, EQBMP, EAAVI, EABMP})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { IsDirtyClick(edit); });
    for (QLineEdit* edit : {EQAVI, EAAVI})
        connect(edit, &QLineEdit::textChanged, this, &TFEditor::enablePlayButtons);
    // A radio set from code runs its click handler as a user's click does.
    for (QRadioButton* radio : {RBAll, RBNone, RBCorrect})
        connect(radio, &QRadioButton::toggled, this, [this, radio](bool on) {
            if (on)
                IsDirtyClick(radio);
        });
    connect(RBStandard, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBStandardClick();
    });
    connect(RBMultipleChoice, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBMultipleChoiceClick();
    });
    connect(RBFillIn, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBFillInClick();
    });
    connect(RBTrueFalse, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBTrueFalseClick(RBTrueFalse);
    });
    connect(RBYesNo, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RBTrueFalseClick(RBYesNo);
    });
    for (QCheckBox* box : CBMC)
        connect(box, &QCheckBox::toggled, this, &TFEditor::CBMC1Click);
    connect(CBConjugate, &QCheckBox::toggled, this, &TFEditor::CBConjugateClick);
    connect(CBAutoResetPage, &QCheckBox::toggled, this, &TFEditor::CBAutoResetPageClick);
    connect(CBOpenToRavevAdid, &QCheckBox::toggled, this, &TFEditor::CBOpenToRavevAdidClick);
    connect(BBUpdateGrid, &QPushButton::clicked, this, &TFEditor::BBUpdateGridClick);
    setupTableView();
    connect(BBHelp, &QPushButton::clicked, this, [this] { kit::Help::show(10, this); });

    connect(BBSave, &QPushButton::clicked, this, &TFEditor::BBSaveClick);
    connect(BBDown, &QPushButton::clicked, this, &TFEditor::BBDownClick);
    connect(BBUp, &QPushButton::clicked, this, &TFEditor::BBUpClick);
    connect(BBGoToPair, &QPushButton::clicked, this, &TFEditor::BBGoToPairClick);
    EGoToPair->installEventFilter(this);
    connect(BBClose, &QPushButton::clicked, this, &TFEditor::BBCloseClick);
    connect(BBAddPair, &QPushButton::clicked, this, &TFEditor::BBAddPairClick);
    connect(BBAddAtEnd, &QPushButton::clicked, this, &TFEditor::BBAddAtEndClick);
    connect(BBDeletePair, &QPushButton::clicked, this, &TFEditor::BBDeletePairClick);
    connect(BBCopyPairTo, &QPushButton::clicked, this, [this] { BBCopyPairToClick(BBCopyPairTo); });
    connect(BBMovePairTo, &QPushButton::clicked, this, [this] { BBCopyPairToClick(BBMovePairTo); });
    connect(BBFind, &QPushButton::clicked, this, &TFEditor::BBFindClick);
    connect(BBRunPair, &QPushButton::clicked, this, &TFEditor::BBRunPairClick);
    connect(BBSpellPair, &QPushButton::clicked, this, &TFEditor::BBSpellPairClick);
}

void TFEditor::FormCreate()
{
    PlainFormatWarningDue = true;
    IntroChanged = false;
    TableViewStale = false;
    EditorLayoutLocked = true;
    // The introduction page and the direct-record and RTF side-file buttons are not part of this
    // edition; they are never built.
    LoadingPair = true;
    SetupSpeller();
    BBUpdateGridClick();
    const QSignalBlocker block(TabSet);
    for (const QString& name : PageNames)
        // The whole caption, for a tab shortened at a large chosen font.
        TabSet->setTabToolTip(TabSet->addTab(name), QString(name).remove(QLatin1Char('&')));
    Notebook->setCurrentIndex(pgTableView);
    TabSet->setCurrentIndex(pgTableView);
}

void TFEditor::FormDestroy()
{
    // The speller and thesaurus belong to the text tools, which free their own.
}

void TFEditor::FitTabsToScreen()
{
    // Every tab stays whole while the screen has room for them all; at a large chosen font the
    // bar would make the window wider than the screen, and then the captions are shortened.
    // Every page stays one click away either way.
    if (!screen())
        return;
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    const int room = screen()->availableSize().width() - (frameGeometry().width() - width()) - margins.left() -
                     margins.right();
    const Qt::TextElideMode elide = TabSet->sizeHint().width() > room ? Qt::ElideRight : Qt::ElideNone;
    if (TabSet->elideMode() == elide)
        return;
    TabSet->setElideMode(elide);
    TabSet->updateGeometry();
    if (layout())
        layout()->invalidate();
}

void TFEditor::FormResize()
{
    if (EditorLayoutLocked)
        return;
    const bool large = logicalDpiX() > 107;
    FitTabsToScreen();
    // Fonts here run wider than the sizes were drawn for: the layout's own minimum wins, so no
    // control is clipped at the smallest size, as far as the screen allows (beyond it the pages
    // scroll sideways).
    const QSize minimum =
        (large ? QSize(827, 562) : QSize(669, 456)).expandedTo(layout() ? layout()->minimumSize() : QSize());
    setMinimumSize(minimum.boundedTo(kit::WindowRoom(this)));
    if (width() < minimumWidth() || height() < minimumHeight())
        resize(std::max(width(), minimumWidth()), std::max(height(), minimumHeight()));
    // The choice and fill-in boxes fill their groups beside their labels, and the QuickDeck
    // question takes half the page: the page layouts keep both as the window changes size.
}

void TFEditor::NotebookPageChanged(int index)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (index == pgQuestion && !RBMultipleChoice->isChecked()) {
        if (IsPlaceholderText(QMemo->plainTextCRLF(), true))
            QMemo->selectAll();
    } else if (index == pgAnswer) {
        if (RBFillIn->isChecked())
            EFIB[0]->setFocus();
        else if (IsPlaceholderText(AMemo->plainTextCRLF(), false))
            AMemo->selectAll();
    } else if (index == pgTableView) {
        BBUpdateGridClick();
        TableViewReload = false;
    }
    if (TabSet->currentIndex() != index) {
        const QSignalBlocker block(TabSet);
        TabSet->setCurrentIndex(index);
    }
    QApplication::restoreOverrideCursor();
}

void TFEditor::TabSetClick(int index)
{
    if (index >= 0 && index < Notebook->count())
        Notebook->setCurrentIndex(index);
}

void TFEditor::IsDirtyClick(QObject* sender)
{
    if (PairLoading)
        return;
    PairEdited = true;
    m_typedBoxes.insert(sender);
    if (m_mirroring)
        return;
    // The QuickDeck page edits the same question and answer: keep each pair of boxes in step.
    kit::RichEdit* from = nullptr;
    kit::RichEdit* to = nullptr;
    if (sender == QMemo) {
        from = QMemo;
        to = QQDMemo;
    } else if (sender == QQDMemo) {
        from = QQDMemo;
        to = QMemo;
    } else if (sender == AMemo) {
        from = AMemo;
        to = AQDMemo;
    } else if (sender == AQDMemo) {
        from = AQDMemo;
        to = AMemo;
    }
    if (from && to) {
        m_typedBoxes.insert(to);
        m_mirroring = true;
        to->setRichDocument(from->richDocument());
        m_mirroring = false;
    }
}

bool TFEditor::QMemoKeyUp(QObject* sender, QKeyEvent* event)
{
    if (sender != QMemo && sender != AMemo && sender != QQDMemo && sender != AQDMemo)
        return false;
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        static_cast<kit::RichEdit*>(sender)->selectAll();
        return true;
    }
    return false;
}

void TFEditor::CBAutoResetPageClick()
{
    AutoResetPage = CBAutoResetPage->isChecked() ? 1 : 0;
    WriteSettingInt(QStringLiteral("AutoResetPage"), AutoResetPage);
}

void TFEditor::CBOpenToRavevAdidClick()
{
    OpenToRavevAdid = CBOpenToRavevAdid->isChecked() ? 1 : 0;
    WriteSettingInt(QStringLiteral("OpenToRavevAdid"), OpenToRavevAdid);
}

int TFEditor::GetParaNo(kit::RichStyleSheet& styles, int k, bool rightToLeft)
{
    kit::RichParaStyle copy = k >= 0 && k < styles.paraStyles.size() ? styles.paraStyles[k] : kit::RichParaStyle{};
    copy.rightToLeft = rightToLeft;
    return styles.paraStyleIndex(copy);
}

namespace {

void changeParas(kit::RichContent& content, kit::RichStyleSheet& styles, bool rightToLeft)
{
    int previous = -1;
    int replacement = 0;
    for (kit::RichBlock& block : content.blocks) {
        if (block.kind == kit::RichBlock::Kind::Table) {
            if (block.table)
                block.table->forEachCell(
                    [&](kit::RichTableCell& cell) { changeParas(cell.content, styles, rightToLeft); });
            continue;
        }
        if (block.paraStyle != previous) {
            previous = block.paraStyle;
            replacement = TFEditor::GetParaNo(styles, block.paraStyle, rightToLeft);
        }
        block.paraStyle = replacement;
    }
}

} // namespace

void TFEditor::ChangeParasBiDi(kit::RichDocument& data, bool rightToLeft)
{
    if (data.content.blocks.isEmpty())
        return;
    changeParas(data.content, data.styles, rightToLeft);
}

void TFEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Restoring a minimised editor is a spontaneous show: it must not reload the pair over the
    // user's unsaved edits.
    if (!event->spontaneous())
        FormShow();
}

void TFEditor::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

void TFEditor::closeEvent(QCloseEvent* event)
{
    // The title bar's close box and the window manager's close do what Close does: the pair goes
    // into the deck and the study run comes back, or the editor stays when the save is refused.
    // With no deck open (the program is ending) there is nothing left to save.
    if (!isVisible() || !DeckOpen) {
        QWidget::closeEvent(event);
        return;
    }
    BBCloseClick();
    event->setAccepted(!isVisible());
}

void TFEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

bool TFEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == EGoToPair)
            return EGoToPairKeyDown(key);
        if (QMemoKeyUp(watched, key))
            return true;
        PlaceholderKey(watched, key);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qm
