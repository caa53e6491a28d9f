#include "editor/TFFind.h"

#include "core/DeckTable.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "editor/EditorHooks.h"
#include "editor/TFEditor.h"
#include "kit/base/Dialogs.h"
#include "kit/base/Ending.h"
#include "kit/widgets/Help.h"
#include "kit/widgets/RichEdit.h"
#include "kit/widgets/WindowPlace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace qm {

namespace {

template <typename W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

/// The hourglass for a search over the deck.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

/// The editor page that holds a box: question boxes, answer boxes, hints and comments.
int pageOf(const QWidget* box)
{
    const QString name = box->objectName();
    if (name.contains(QLatin1String("QMemo")) || name.contains(QLatin1String("EMC")))
        return TFEditor::pgQuestion;
    if (name.contains(QLatin1String("AMemo")) || name.contains(QLatin1String("EFIB")))
        return TFEditor::pgAnswer;
    if (name.contains(QLatin1String("EH")) || name.contains(QLatin1String("ECMT")))
        return TFEditor::pgHints;
    return -1;
}

/// The text whose positions are the box's cursor positions (one character per line break).
QString boxText(const QWidget* box)
{
    if (const auto* rich = qobject_cast<const kit::RichEdit*>(box))
        return rich->toPlainText();
    if (const auto* combo = qobject_cast<const QComboBox*>(box))
        return combo->currentText();
    return {};
}

} // namespace

TFFind::TFFind(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFFind"));
    setWindowTitle(QStringLiteral("Find/Replace"));
    // A tool window the user keeps open beside the editor while walking the deck.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);

    auto* grid = new QGridLayout;
    EFind = named(new QLineEdit(this), QStringLiteral("EFind"));
    EReplace = named(new QLineEdit(this), QStringLiteral("EReplace"));
    auto* findLabel = new QLabel(QStringLiteral("Find what:"), this);
    findLabel->setBuddy(EFind);
    auto* replaceLabel = new QLabel(QStringLiteral("Replace with:"), this);
    replaceLabel->setBuddy(EReplace);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(EFind, 0, 1);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(EReplace, 1, 1);

    auto* direction = named(new QGroupBox(QStringLiteral("Direction"), this), QStringLiteral("RGDirection"));
    RBUp = named(new QRadioButton(QStringLiteral("&Up"), direction), QStringLiteral("RBUp"));
    RBDown = named(new QRadioButton(QStringLiteral("&Down"), direction), QStringLiteral("RBDown"));
    auto* directionLayout = new QVBoxLayout(direction);
    directionLayout->addWidget(RBUp);
    directionLayout->addWidget(RBDown);
    RBDown->setChecked(true);

    CBIncludeRTF = named(new QCheckBox(QStringLiteral("&Include .RTF files"), this), QStringLiteral("CBIncludeRTF"));
    CBIncludeCategories =
        named(new QCheckBox(QStringLiteral("Include Ca&tegories"), this), QStringLiteral("CBIncludeCategories"));
    CBWholeWord = named(new QCheckBox(QStringLiteral("&Whole words"), this), QStringLiteral("CBWholeWord"));
    CBMatchCase = named(new QCheckBox(QStringLiteral("&Match case"), this), QStringLiteral("CBMatchCase"));
    // Searching the pairs' rich-text side files is not offered.
    CBIncludeRTF->setEnabled(false);
    auto* optionsLayout = new QVBoxLayout;
    for (QCheckBox* box : {CBIncludeRTF, CBIncludeCategories, CBWholeWord, CBMatchCase})
        optionsLayout->addWidget(box);
    optionsLayout->addStretch();

    auto* lower = new QHBoxLayout;
    lower->addWidget(direction);
    lower->addLayout(optionsLayout);
    lower->addStretch();

    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    left->addLayout(lower);
    left->addStretch();

    BBFind = named(new QPushButton(QStringLiteral("&Find"), this), QStringLiteral("BBFind"));
    BBFindNext = named(new QPushButton(QStringLiteral("Find &Next"), this), QStringLiteral("BBFindNext"));
    BBNextPair = named(new QPushButton(QStringLiteral("Find in Next &Pair"), this), QStringLiteral("BBNextPair"));
    BBReplace = named(new QPushButton(QStringLiteral("&Replace && Find Next"), this), QStringLiteral("BBReplace"));
    BitBtn2 = named(new QPushButton(QStringLiteral("&Close"), this), QStringLiteral("BitBtn2"));
    BBHelp = named(new QPushButton(QStringLiteral("&Help"), this), QStringLiteral("BBHelp"));
    BBFind->setDefault(true);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {BBFind, BBFindNext, BBNextPair, BBReplace, BitBtn2, BBHelp})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(BBFind, &QPushButton::clicked, this, [this] { runStep(Step::Find); });
    connect(BBFindNext, &QPushButton::clicked, this, [this] { runStep(Step::Next); });
    connect(BBNextPair, &QPushButton::clicked, this, [this] { runStep(Step::NextPair); });
    connect(BBReplace, &QPushButton::clicked, this, [this] { runStep(Step::Replace); });
    connect(BitBtn2, &QPushButton::clicked, this, &TFFind::BBCancelClick);
    connect(BBHelp, &QPushButton::clicked, this, [this] { kit::Help::show(66, this); });
    connect(CBIncludeRTF, &QCheckBox::clicked, this, &TFFind::CBIncludeRTFClick);
    connect(CBWholeWord, &QCheckBox::clicked, this, &TFFind::CBWholeWordClick);
    connect(CBMatchCase, &QCheckBox::clicked, this, &TFFind::CBMatchCaseClick);
    connect(CBIncludeCategories, &QCheckBox::clicked, this, &TFFind::CBIncludeCategoriesClick);
    DisableButtons();
}

// ---------------------------------------------------------------- matching

TDeckSearchOptions TFFind::options() const
{
    TDeckSearchOptions options = DeckSearchOptionsFromSettings();
    // A replace must never change what the program wrote itself: the pair search passes over
    // such cells as the walk passes over such boxes.
    options.skipProgramTexts = true;
    return options;
}

bool TFFind::FindSubjectToConditions(const QString& text, const QString& find, int pair)
{
    if (pair == 0) {
        FindMatchPos = FindInText(text, find, options());
        return FindMatchPos >= 0;
    }
    return PairMatches(pair, find, options(), &FindMatchPos);
}

int TFFind::FindStringInRange(int from, int to, bool forward)
{
    return qm::FindStringInRange(EFind->text(), from, to, forward, options());
}

bool TFFind::findIsEmpty()
{
    if (!EFind->text().isEmpty())
        return false;
    kit::Dialogs::message(windowTitle(), QStringLiteral("Enter the text to find in the \"Find what:\" box."),
                          kit::MsgIcon::Information, kit::MsgButtons::Ok, this);
    EFind->setFocus();
    return true;
}

QList<QWidget*> TFFind::searchBoxes() const
{
    QList<QWidget*> boxes;
    if (!FEditor)
        return boxes;
    boxes << FEditor->QMemo;
    for (kit::RichEdit* box : FEditor->EMC)
        boxes << box;
    boxes << FEditor->AMemo;
    for (kit::RichEdit* box : FEditor->EFIB)
        boxes << box;
    for (kit::RichEdit* box : FEditor->EH)
        boxes << box;
    for (kit::RichEdit* box : FEditor->ECMT)
        boxes << box;
    if (IncludeCategories == 1)
        boxes << FEditor->ECategory;
    boxes.removeAll(nullptr);
    return boxes;
}

int TFFind::columnOf(const QWidget* box) const
{
    if (!FEditor)
        return -1;
    if (box == FEditor->QMemo)
        return colQuestion;
    if (box == FEditor->AMemo)
        return colAnswer;
    if (box == FEditor->ECategory)
        return colQCategory;
    auto indexIn = [box](const auto& boxes, int first) {
        for (int k = 0; k < static_cast<int>(std::size(boxes)); ++k)
            if (boxes[k] == box)
                return first + k;
        return -1;
    };
    for (const int column : {indexIn(FEditor->EMC, colChoice1), indexIn(FEditor->EFIB, colFillIn1),
                             indexIn(FEditor->EH, colHint1), indexIn(FEditor->ECMT, colComment1)})
        if (column >= 0)
            return column;
    return -1;
}

bool TFFind::showsProgramText(const QWidget* box) const
{
    // A box the pair's kind has switched off: a save does not keep what it holds (the choices of
    // a true/false pair hold the kind's marker).
    if (!box->isEnabled())
        return true;
    const auto* rich = qobject_cast<const kit::RichEdit*>(box);
    if (!rich)
        return false;
    const QString text = rich->plainTextCRLF();
    return IsEditorPlaceholder(text) || IsProgramText(columnOf(box), text);
}

int TFFind::directionItem() const
{
    // Down, as in every find window, goes toward the end of the deck: a stored 0 (the default)
    // still searches toward the end, as it always did.
    return RBUp->isChecked() ? 1 : 0;
}

void TFFind::keepClearOf(const QWidget* box)
{
    if (!box || !FEditor || !box->isVisible())
        return;
    const QRect avoid(box->mapToGlobal(QPoint(0, 0)), box->size());
    const QRect frame = frameGeometry();
    if (!frame.intersects(avoid))
        return;
    const QRect screen = kit::AvailableArea(this);
    const QRect editor = FEditor->frameGeometry();
    const QSize size = frame.size();
    const int lowestTop = std::max(screen.top(), screen.bottom() + 1 - size.height());
    const int rightmostLeft = std::max(screen.left(), screen.right() + 1 - size.width());
    auto clampedY = [&](int x) { return QPoint(x, std::clamp(avoid.top(), screen.top(), lowestTop)); };
    auto clampedX = [&](int y) { return QPoint(std::clamp(avoid.left(), screen.left(), rightmostLeft), y); };
    // Beside, below or above the editor first, where it hides none of the pair; then below or
    // above the box; last over the editor's buttons to the right of the box.
    const QPoint candidates[] = {clampedY(editor.right() + 1),        clampedY(editor.left() - size.width()),
                                 clampedX(editor.bottom() + 1),       clampedX(editor.top() - size.height()),
                                 clampedX(avoid.bottom() + 1),        clampedX(avoid.top() - size.height()),
                                 clampedY(avoid.right() + 1)};
    for (const QPoint& at : candidates) {
        const QRect place(at, size);
        if (screen.contains(place) && !place.intersects(avoid)) {
            kit::MoveFrame(this, at);
            return;
        }
    }
}

// ---------------------------------------------------------------- the walk

void TFFind::runStep(Step step)
{
    // The step in progress owns the editor until it ends; a click that arrives meanwhile is the
    // user's next step all the same (a quick second Replace is meant for the match the first one
    // moves to), so it waits its turn.
    if (m_stepping) {
        m_pending.append(step);
        return;
    }
    const QScopedValueRollback<bool> stepping(m_stepping, true);
    runOne(step);
    while (!m_pending.isEmpty()) {
        const Step next = m_pending.takeFirst();
        // The window was closed, the program is ending, or the search ended (its buttons went
        // off): the clicks left have nothing to act on.
        if (kit::Ending::active() || !isVisible()) {
            m_pending.clear();
            break;
        }
        if (next != Step::Find && !BBReplace->isEnabled())
            continue;
        runOne(next);
    }
}

void TFFind::runOne(Step step)
{
    switch (step) {
    case Step::Find:
        FindNew();
        break;
    case Step::Next:
        FindNextNew(false);
        break;
    case Step::NextPair:
        FindNextNew(true);
        break;
    case Step::Replace:
        BBReplaceClick();
        break;
    }
}

void TFFind::clearSelection()
{
    if (auto* rich = qobject_cast<kit::RichEdit*>(FindLastBox.data())) {
        QTextCursor cursor = rich->textCursor();
        if (cursor.hasSelection()) {
            cursor.clearSelection();
            rich->setTextCursor(cursor);
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(FindLastBox.data())) {
        combo->lineEdit()->deselect();
    }
    FindSelStart = -1;
    FindSelLength = 0;
}

bool TFFind::walkBoxes(bool skipPair)
{
    const QList<QWidget*> boxes = searchBoxes();
    if (skipPair) {
        FindBoxIndex = static_cast<int>(boxes.size());
        FindMoreInBox = false;
    }
    const QString find = EFind->text();
    const TDeckSearchOptions opts = options();
    for (; FindBoxIndex < boxes.size(); ++FindBoxIndex) {
        QWidget* box = boxes[FindBoxIndex];
        // The box of the last match goes on after it, so that the walk never finds one
        // occurrence twice; any other box is searched from its start.
        const int from = (FindMoreInBox && box == FindLastBox) ? FindNextFrom : 0;
        FindMoreInBox = false;
        if (box != FindLastBox)
            clearSelection();
        FindLastBox = box;
        if (showsProgramText(box))
            continue;
        const int at = FindInText(boxText(box), find, opts, from);
        if (at < 0)
            continue;
        FindMatchPos = at;
        FindSelStart = at;
        FindSelLength = static_cast<int>(find.size());
        FindSelPair = CurrentPairNo;
        FindSelText = boxText(box);
        FindMoreInBox = true;
        FindNextFrom = at + FindSelLength;
        selectMatch(box);
        kit::Ending::letEventsRun();
        keepClearOf(box);
        return true;
    }
    clearSelection();
    return false;
}

void TFFind::selectMatch(QWidget* box)
{
    if (auto* rich = qobject_cast<kit::RichEdit*>(box)) {
        FEditor->TabSetClick(pageOf(box));
        QTextCursor cursor(rich->document());
        cursor.setPosition(FindSelStart);
        cursor.setPosition(FindSelStart + FindSelLength, QTextCursor::KeepAnchor);
        rich->setTextCursor(cursor);
        rich->ensureCursorVisible();
    } else if (auto* combo = qobject_cast<QComboBox*>(box)) {
        combo->setFocus();
        combo->lineEdit()->setSelection(FindSelStart, FindSelLength);
    }
}

void TFFind::PairReloaded()
{
    if (!FEditor || !FindLastBox || FindSelStart < 0 || FindSelPair != CurrentPairNo || AddingPair ||
        !BBReplace->isEnabled())
        return;
    const QString text = boxText(FindLastBox);
    TDeckSearchOptions exact = options();
    exact.wholeWords = false;
    const QString there = text.mid(FindSelStart, FindSelLength);
    if (there.size() != EFind->text().size() || FindInText(there, EFind->text(), exact) != 0)
        return;
    selectMatch(FindLastBox);
}

bool TFFind::selectionIsMatch() const
{
    if (!FindLastBox || FindSelStart < 0)
        return false;
    QString selected;
    if (const auto* rich = qobject_cast<const kit::RichEdit*>(FindLastBox.data())) {
        const QTextCursor cursor = rich->textCursor();
        if (cursor.selectionStart() != FindSelStart || cursor.selectionEnd() != FindSelStart + FindSelLength)
            return false;
        selected = cursor.selectedText();
    } else if (const auto* combo = qobject_cast<const QComboBox*>(FindLastBox.data())) {
        const QLineEdit* line = combo->lineEdit();
        if (line->hasSelectedText()) {
            if (line->selectionStart() != FindSelStart)
                return false;
            selected = line->selectedText();
        } else {
            // A one-line box drops its selection whenever the focus moves inside its window (the
            // editor's reload and window activation do that between two clicks): while its text
            // is the text the match was found in, the match stands.
            if (combo->currentText() != FindSelText)
                return false;
            selected = FindSelText.mid(FindSelStart, FindSelLength);
        }
    } else {
        return false;
    }
    TDeckSearchOptions exact = options();
    exact.wholeWords = false;
    return selected.size() == EFind->text().size() && FindInText(selected, EFind->text(), exact) == 0;
}

void TFFind::showPair(int p)
{
    AddingPair = false;
    CurrentPairNo = p;
    clearSelection();
    FindSelPair = 0;
    FindLastBox = nullptr;
    FindBoxIndex = 0;
    FindMoreInBox = false;
    if (FEditor) {
        FEditor->hide();
        FEditor->show();
    }
    kit::Ending::letEventsRun();
}

int TFFind::askToWrap(bool toEnd)
{
    const QString find = EFind->text();
    const kit::MsgResult more = kit::Dialogs::message(
        QStringLiteral("Continue Search?"),
        QStringLiteral("The search string \"") + find +
            (toEnd ? QStringLiteral("\" was not found searching to the end of the file.  Do ")
                   : QStringLiteral("\" was not found searching to the beginning of the file.  Do ")) +
            QStringLiteral("you wish to search the rest of the file?"),
        kit::MsgIcon::Information, kit::MsgButtons::YesNo, this);
    if (more != kit::MsgResult::Yes)
        return 0;
    int p = 0;
    {
        BusyCursor busy;
        p = toEnd ? FindStringInRange(1, CurrentPairNo, true) : FindStringInRange(CurrentPairNo, PairCount, false);
    }
    if (p == 0) {
        // Quoted in both directions: a search text that begins or ends with a blank is otherwise
        // not told from the sentence around it.
        kit::Dialogs::message(QStringLiteral("String Not Found"),
                              QStringLiteral("The search string \"") + find + QStringLiteral("\" was not found"),
                              kit::MsgIcon::Information, kit::MsgButtons::Ok, this);
    }
    return p;
}

// ---------------------------------------------------------------- commands

bool TFFind::SaveQuery()
{
    AddingPair = false;
    if (!PairEdited || !FEditor)
        return true;
    if (!FEditor->SavePair(0))
        return false;
    // The reload shows the text just saved, so the walk keeps its place in the box: starting the
    // box afresh would find a replacement that holds the search text again and again.
    FEditor->hide();
    FEditor->show();
    return true;
}

void TFFind::FindNew()
{
    FindUp = directionItem();
    if (findIsEmpty() || !SaveQuery() || !FEditor)
        return;
    EnableButtons();
    clearSelection();
    FindLastBox = nullptr;
    FindBoxIndex = 0;
    FindMoreInBox = false;
    const bool toEnd = FindUp == 0;
    int p = 0;
    {
        BusyCursor busy;
        p = toEnd ? FindStringInRange(CurrentPairNo, PairCount, true) : FindStringInRange(1, CurrentPairNo, false);
    }
    if (p == 0)
        p = askToWrap(toEnd);
    if (p == 0) {
        DisableButtons();
        return;
    }
    showPair(p);
    FindNextNew(false);
}

void TFFind::FindNextNew(bool skipPair)
{
    FindUp = directionItem();
    if (findIsEmpty() || !SaveQuery() || !FEditor)
        return;
    const bool toEnd = FindUp == 0;
    bool skip = skipPair;
    // Each pair is shown at most once per step (and once more after wrapping): a pair whose
    // cells match while its boxes do not can never keep the search going round.
    int pairsShown = 0;
    while (!walkBoxes(skip)) {
        skip = false;
        int p = 0;
        {
            BusyCursor busy;
            if (toEnd)
                p = CurrentPairNo >= PairCount ? 0 : FindStringInRange(CurrentPairNo + 1, PairCount, true);
            else
                p = CurrentPairNo <= 1 ? 0 : FindStringInRange(1, CurrentPairNo - 1, false);
        }
        if (p == 0)
            p = askToWrap(toEnd);
        if (p == 0 || ++pairsShown > PairCount + 1) {
            DisableButtons();
            break;
        }
        showPair(p);
    }
    // Back to the find window: showing another pair activates the editor, where a key meant for
    // this window would type over the selected match.
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

void TFFind::BBReplaceClick()
{
    if (EReplace->text().isEmpty() &&
        kit::Dialogs::message(QStringLiteral("Confirm"),
                              QStringLiteral("The Replace edit box contains no text - the selected text will be "
                                             "replaced by nothing - in other words, deleted.  Is this what you "
                                             "want to do?"),
                              kit::MsgIcon::Question, kit::MsgButtons::YesNo, this) != kit::MsgResult::Yes)
        return;
    // Only the match itself is replaced, and only while it is still selected: a selection the
    // user moved or changed since is left alone and the search just goes on.
    if (FEditor && selectionIsMatch()) {
        const QString replacement = EReplace->text();
        if (auto* rich = qobject_cast<kit::RichEdit*>(FindLastBox.data())) {
            QTextCursor cursor = rich->textCursor();
            cursor.insertText(replacement);
            cursor.clearSelection();
            rich->setTextCursor(cursor);
        } else if (auto* combo = qobject_cast<QComboBox*>(FindLastBox.data())) {
            combo->lineEdit()->setSelection(FindSelStart, FindSelLength);
            combo->lineEdit()->insert(replacement);
        }
        FEditor->IsDirtyClick(this);
        FindNextFrom = FindSelStart + static_cast<int>(replacement.size());
        FindMoreInBox = true;
        FindSelStart = -1;
        FindSelLength = 0;
    }
    kit::Ending::letEventsRun();
    FindNextNew(false);
}

void TFFind::EnableButtons()
{
    for (QPushButton* b : {BBFindNext, BBNextPair, BBReplace})
        b->setEnabled(true);
}

void TFFind::DisableButtons()
{
    for (QPushButton* b : {BBFindNext, BBNextPair, BBReplace})
        b->setEnabled(false);
}

void TFFind::BBCancelClick()
{
    hide();
}

void TFFind::CBIncludeRTFClick()
{
    IncludeRTF = CBIncludeRTF->isChecked() ? 1 : 0;
    WriteSettingInt(QStringLiteral("IncludeRTF"), IncludeRTF);
}

void TFFind::CBWholeWordClick()
{
    WholeWords = CBWholeWord->isChecked() ? 1 : 0;
    WriteSettingInt(QStringLiteral("WholeWords"), WholeWords);
}

void TFFind::CBMatchCaseClick()
{
    MatchCase = CBMatchCase->isChecked() ? 1 : 0;
    WriteSettingInt(QStringLiteral("MatchCase"), MatchCase);
}

void TFFind::CBIncludeCategoriesClick()
{
    IncludeCategories = CBIncludeCategories->isChecked() ? 1 : 0;
    WriteSettingInt(QStringLiteral("IncludeCategories"), IncludeCategories);
}

// ---------------------------------------------------------------- showing and hiding

void TFFind::setVisible(bool visible)
{
    // The place is set before the window is mapped, so that the window manager frames it there.
    if (visible && !isVisible())
        FormShow();
    QDialog::setVisible(visible);
}

void TFFind::FormShow()
{
    if (FindShowing)
        return;
    FindShowing = true;
    if (EditorHooks.MainFont)
        setFont(EditorHooks.MainFont());
    const QRect screen = kit::AvailableArea(this);
    auto place = [&](const char* key, int limit) {
        int value = ReadSettingInt(QLatin1String(key));
        if (value == 30000) {
            value = 10;
            WriteSettingInt(QLatin1String(key), value);
        } else if (value > limit - 50) {
            value = 10;
        }
        return value;
    };
    const int x = place("FindLeft", screen.width());
    const int y = place("FindTop", screen.height());
    const bool large = logicalDpiX() > 107;
    resize(QSize(large ? 522 : 417, large ? 319 : 255).expandedTo(minimumSizeHint()));
    kit::MoveFrame(this, QPoint(x, y));
    // The stored place (10, 10 the first time) may lie over the text the search is about to show.
    if (FEditor && FEditor->isVisible())
        keepClearOf(FEditor->Notebook->currentWidget());
    (FindUp == 1 ? RBUp : RBDown)->setChecked(true);
    CBIncludeRTF->setEnabled(false);
    CBIncludeCategories->setChecked(IncludeCategories == 1);
    CBWholeWord->setChecked(WholeWords == 1);
    CBMatchCase->setChecked(MatchCase == 1);
    EFind->setFocus();
    EFind->selectAll();
}

void TFFind::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    EFind->setFocus();
}

void TFFind::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous() || !FindShowing)
        return;
    const QPoint at = kit::FramePosition(this);
    int left = at.x();
    int top = at.y();
    int height = this->height();
    int width = this->width();
    FindUp = directionItem();
    SettingsWriteBatch batch;
    WriteSettingPosition(QStringLiteral("FindLeft"), left);
    WriteSettingPosition(QStringLiteral("FindTop"), top);
    WriteSettingInt(QStringLiteral("FindHeight"), height);
    WriteSettingInt(QStringLiteral("FindWidth"), width);
    WriteSettingInt(QStringLiteral("FindUp"), FindUp);
    FindShowing = false;
}

} // namespace qm
