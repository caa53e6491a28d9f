#include "editor/TFEditor.h"

#include "core/DeckDocument.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/DeckWriteGate.h"
#include "core/GeneralRoutines.h"
#include "core/PairRows.h"
#include "core/PlainSource.h"
#include "editor/EditorHooks.h"
#include "editor/EditorPages.h"
#include "kit/base/Dialogs.h"
#include "kit/widgets/RichEdit.h"
#include "study/TFQuestion.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <functional>

namespace qm {

namespace {

constexpr int MaxPairs = 5000;
constexpr int MaxSideLength = 4095;
constexpr int MaxCategories = 100;

void setRadio(QRadioButton* radio)
{
    radio->setChecked(true);
}

void untick(QRadioButton* radio)
{
    if (!radio->isChecked())
        return;
    radio->setAutoExclusive(false);
    radio->setChecked(false);
    radio->setAutoExclusive(true);
}

/// One pair's 28 cells as the save composes them before anything is written.
struct PairRow {
    std::array<kit::RichContent, DeckColumnCount> cells;
    std::array<bool, DeckColumnCount> keep{}; // left as the table holds it
};

/// A cleared cell is one empty paragraph in style 0; a cell that is empty already stays as it is,
/// so that an unchanged pair is written back unchanged.
void clearInto(PairRow& row, int column)
{
    if (row.cells[column].isEmpty())
        return;
    row.cells[column].clear();
    row.cells[column].appendParagraph(QString(), 0, 0);
}

/// A text cell: one paragraph with the text; the stored cell stays when it holds the same text.
void textInto(PairRow& row, int column, const QString& text, int textStyle = 0)
{
    if (text.isEmpty()) {
        clearInto(row, column);
        return;
    }
    if (row.cells[column].plainText() == text)
        return;
    row.cells[column].clear();
    row.cells[column].appendParagraph(text, textStyle, 0);
}

void boxInto(PairRow& row, int column, const kit::RichEdit* box)
{
    const kit::RichDocument doc = box->richDocument();
    kit::RichContent mapped;
    DeckDocument.copyInto(mapped, doc.content, doc.styles);
    row.cells[column] = std::move(mapped);
}

bool hasContent(const kit::RichEdit* box)
{
    return !box->isEmptyRich();
}

bool anyContent(const std::array<kit::RichEdit*, 6>& boxes)
{
    return std::any_of(boxes.begin(), boxes.end(), [](const kit::RichEdit* box) { return hasContent(box); });
}

/// The six choice or fill-in boxes into their cells from firstColumn; when all are empty the first
/// cell gets "Dummy Answer", so the pair keeps its kind, and the result says so.
bool boxesInto(PairRow& row, int firstColumn, const std::array<kit::RichEdit*, 6>& boxes,
               const std::function<bool(const kit::RichEdit*)>& typed)
{
    bool any = false;
    for (int k = 0; k < 6; ++k) {
        if (hasContent(boxes[static_cast<size_t>(k)])) {
            if (typed(boxes[static_cast<size_t>(k)]))
                boxInto(row, firstColumn + k, boxes[static_cast<size_t>(k)]);
            any = true;
        } else {
            clearInto(row, firstColumn + k);
        }
    }
    if (!any)
        textInto(row, firstColumn, QStringLiteral("Dummy Answer"));
    return !any;
}

QString tooLargeText(bool question, int length)
{
    return QStringLiteral("The total contents of a Question or Answer must be less than ") +
           QStringLiteral("4095 characters - this includes all characters shown in EVERY ") +
           QStringLiteral("edit box on all four pages of the editor that relate to the Question ") +
           (question ? QStringLiteral("or Answer. This Question contains a total of ")
                     : QStringLiteral("or Answer. This Answer contains a total of ")) +
           QStringLiteral("%1").arg(length, 6) +
           QStringLiteral(" characters and needs to be shortened to fit within the limit.");
}

} // namespace

bool TFEditor::SavePair(int mode)
{
    TableViewStale = true;
    // A pair whose load has not finished would write half of its boxes over the row.
    if (PairLoading)
        return false;
    bool rowChanged = false;
    // A new pair after the last one that nothing was typed into is no pair: it gets no row.
    if (mode == 0 && newPairPending() && shownPairEmpty())
        return true;
    if (mode == 0) {
        // A new pair that took a choice or fill-in kind over from the pair before it, and got no
        // choices or blanks, was typed as a question and an answer (on the QuickDeck page there is
        // nowhere to type choices): it is saved as a standard pair, not as one with a made-up
        // "Dummy Answer". A kind the user ticked for this pair keeps the warning.
        if (m_kindInherited && ((RBMultipleChoice->isChecked() && !anyContent(EMC)) ||
                                (RBFillIn->isChecked() && !anyContent(EFIB)))) {
            setRadio(RBStandard);
            m_kindInherited = false;
        }
        const int n = CurrentPairNo;
        if (n > MaxPairs) {
            ShowPairLimitMessage(this);
            return false;
        }
        if (!checkLimits())
            return false;
        if (!DeckTable || n < 1)
            return false;

        PairRow row;
        const int r = n - 1;
        // A new pair before the last one has no row yet: row r is the pair it goes before.
        const bool inserting = m_pendingInsertAt == n && n <= PairCount;
        if (r < DeckTable->rows && !inserting)
            for (int c = 0; c < DeckColumnCount; ++c)
                row.cells[c] = DeckTable->cell(r, c).content;
        // A box the user did not type into since the pair was loaded keeps the cell as stored: a
        // cell's way through an editing box and back is not byte for byte the same, and a pair
        // only looked at must not change the deck.
        const auto typed = [this](const kit::RichEdit* box) { return m_typedBoxes.contains(box); };
        const auto boxOrStored = [&](int column, const kit::RichEdit* box) {
            if (typed(box))
                boxInto(row, column, box);
        };

        // Kind columns.
        if (RBStandard->isChecked())
            EMC[0]->clearRich();
        if (RBFillIn->isChecked()) {
            textInto(row, colFillInKind, CBConjugate->isChecked() ? QStringLiteral("FCO") : QStringLiteral("FIB"));
        } else {
            clearInto(row, colFillInKind);
            for (int k = 0; k < 6; ++k)
                clearInto(row, colFillIn1 + k);
        }

        // Choices.
        bool dummyChoice = false;
        if (RBMultipleChoice->isChecked()) {
            dummyChoice = boxesInto(row, colChoice1, EMC, typed);
        } else {
            // A true/false or yes/no pair's kind text goes into choice 1 below.
            const bool kindText = RBTrueFalse->isChecked() || RBYesNo->isChecked();
            for (int k = kindText ? 1 : 0; k < 6; ++k)
                clearInto(row, colChoice1 + k);
        }
        if (RBTrueFalse->isChecked())
            textInto(row, colChoice1, QStringLiteral("TrueFalse Pair"));
        else if (RBYesNo->isChecked())
            textInto(row, colChoice1, QStringLiteral("YesNo Pair"));

        // Hints and question files. A box left empty because a side file takes the picture's
        // place keeps the name stored in the row.
        for (int k = 0; k < 3; ++k) {
            if (hasContent(EH[k]))
                boxOrStored(colHint1 + k, EH[k]);
            else
                clearInto(row, colHint1 + k);
        }
        textInto(row, colQMedia, EQAVI->text());
        textInto(row, colQPicture, EQBMP->isEnabled() ? EQBMP->text() : m_storedQPicture);

        // Question text.
        if (hasContent(QMemo) && !IsPlaceholderText(QMemo->plainTextCRLF(), true))
            boxOrStored(colQuestion, QMemo);
        else
            clearInto(row, colQuestion);

        // Answer code.
        const int codeStyle = AnswerFontForStrings;
        if (RBMultipleChoice->isChecked()) {
            if (RBAll->isChecked()) {
                textInto(row, colAnswerCode, QStringLiteral("A"), codeStyle);
            } else if (RBNone->isChecked()) {
                textInto(row, colAnswerCode, QStringLiteral("N"), codeStyle);
            } else if (RBCorrect->isChecked()) {
                int filled = 0, ticked = 0, sum = 0, last = 0;
                for (int k = 1; k <= 6; ++k) {
                    if (!hasContent(EMC[k - 1]))
                        continue;
                    ++filled;
                    if (CBMC[k - 1]->isChecked()) {
                        ++ticked;
                        sum += 10 * (1 << (k - 1));
                        last = k;
                    }
                }
                QString code;
                if (ticked == 0)
                    code = QStringLiteral("N");
                else if (ticked == filled)
                    code = QStringLiteral("A");
                else if (ticked == 1)
                    code = QString::number(last);
                else
                    code = QString::number(sum);
                textInto(row, colAnswerCode, code, codeStyle);
            }
        } else if (RBTrueFalse->isChecked() || RBYesNo->isChecked()) {
            if (RBAll->isChecked())
                textInto(row, colAnswerCode, QStringLiteral("A"), codeStyle);
            else if (RBNone->isChecked())
                textInto(row, colAnswerCode, QStringLiteral("N"), codeStyle);
        } else {
            clearInto(row, colAnswerCode);
        }

        // Fill-in answers.
        bool dummyFillIn = false;
        if (RBFillIn->isChecked())
            dummyFillIn = boxesInto(row, colFillIn1, EFIB, typed);

        // Comments and answer files.
        for (int k = 0; k < 3; ++k) {
            if (hasContent(ECMT[k]))
                boxOrStored(colComment1 + k, ECMT[k]);
            else
                clearInto(row, colComment1 + k);
        }
        textInto(row, colAMedia, EAAVI->text());
        textInto(row, colAPicture, EABMP->isEnabled() ? EABMP->text() : m_storedAPicture);

        // Answer text: the placeholder and the automatic-answer header are not the user's.
        if (hasContent(AMemo) && !IsPlaceholderText(AMemo->plainTextCRLF(), false))
            boxOrStored(colAnswer, AMemo);
        else
            clearInto(row, colAnswer);

        // Category: the last refusal comes before any cell is written.
        const QString category = ECategory->currentText();
        if (!saveCategory())
            return false;
        textInto(row, colQCategory, category);
        textInto(row, colACategory, category);

        // A plain-text deck must be able to read the pair back whole.
        if (!RichTextSource && !checkPlainFormat(row.cells))
            return false;

        if (dummyChoice) {
            kit::Dialogs::message(QStringLiteral("Multiple Choice Error"),
                                  QStringLiteral("Pair ") + QString::number(n) +
                                      QStringLiteral(" Is a Multiple Choice type and no ") +
                                      QStringLiteral("multiple choice possibilities (MC1...MC6) were entered. ") +
                                      QStringLiteral("Please return to this pair and ") +
                                      QStringLiteral("correct this problem before proceeding.  A value of ") +
                                      QStringLiteral("\"Dummy Answer\"") + QStringLiteral(" has  been temporarily ") +
                                      QStringLiteral("inserted in MC1 to allow the program to continue."),
                                  kit::MsgIcon::Warning, kit::MsgButtons::Ok, this);
            EMC[0]->setPlainText(QStringLiteral("Dummy Answer"));
        }
        if (dummyFillIn) {
            kit::Dialogs::message(
                QStringLiteral("Fill-in-the-Blank Error"),
                QStringLiteral("Pair ") + QString::number(n) + QStringLiteral(" is a Fill-in-the-Blank type and no ") +
                    QStringLiteral("Fill-in-the-Blank possibilities (FIB1...FIB6) were entered on the Answer panel. ") +
                    QStringLiteral("Please return to this pair and ") +
                    QStringLiteral("correct this problem before proceeding.  A value of ") +
                    QStringLiteral("\"Dummy Answer\"") + QStringLiteral(" has been temporarily ") +
                    QStringLiteral("inserted in FIB1 to allow the program to continue."),
                kit::MsgIcon::Warning, kit::MsgButtons::Ok, this);
            EFIB[0]->setPlainText(QStringLiteral("Dummy Answer"));
        }

        // A new pair before the last one is inserted with its cells in one step: it never stands
        // empty in the deck on disk.
        if (inserting) {
            PairEditHooks hooks;
            hooks.fillInserted = [&row](int inserted) {
                for (int c = 0; c < DeckColumnCount; ++c)
                    DeckTable->cell(inserted, c).content = std::move(row.cells[c]);
            };
            EditorPairNo = n;
            QuietReopen = true;
            const bool inserted = RunPairEdit(PairEdit::Insert, r, hooks) == PairEditResult::Done;
            QuietReopen = false;
            if (!inserted)
                return false;
            m_pendingInsertAt = 0;
            deckRowsChanged();
            return true;
        }

        // Write the row.
        if (r >= DeckTable->rows)
            DeckTable->insertRows(DeckTable->rows, r + 1 - DeckTable->rows);
        for (int c = 0; c < DeckColumnCount; ++c) {
            kit::RichContent& cell = DeckTable->cell(r, c).content;
            if (!(cell == row.cells[c])) {
                cell = std::move(row.cells[c]);
                rowChanged = true;
            }
        }
        if (static_cast<size_t>(n) < PairCategories.size())
            PairCategories[static_cast<size_t>(n)] = category.isEmpty() ? QStringLiteral("0") : category.left(20);
    }

    // Step common to every mode.
    EditorPairNo = mode == 0 ? CurrentPairNo : -1;
    if (mode == 0 && CurrentPairNo > PairCount) {
        rowChanged = true;
        ++PairCount;
        GrowPairArrays(PairCount);
        const auto p = static_cast<size_t>(PairCount);
        PairLastDate[p] = Today;
        PairCorrectToday[p] = 0;
        PairLeitnerBox[p] = 0;
        PairCorrectTotal[p] = 0;
        PairIncorrectToday[p] = 0;
        PairIncorrectTotal[p] = 0;
        PairLearnedDays[p] = 0;
        PairHistoryStatus[p] = 0;
        PairFlags[p] = 0;
        PairLastTime[p] = 0;
        // Entries past the last pair may be left from a pair deleted before: the new pair's
        // identity and state are its own, or a later merge of progress by pair would take it for
        // that pair.
        PairID[p] = RandomNumber(8);
        PairSpare[p] = 0;
        PairPassState[p] = psNotAsked;
    }
    QuietReopen = true;
    if (EditorHooks.SetExitDeckEnabled)
        EditorHooks.SetExitDeckEnabled(true);
    // Only a written row changes the deck here. The structural steps mark it themselves once they
    // change rows, so a refused or failed one leaves it as it was: closing then asks about no
    // unsaved edits that were never made.
    // A pair saved as it was stored changes nothing: the deck is not written for it (on a deck of
    // thousands of pairs that write is what a user waits for at the close).
    if (mode == 0 && rowChanged)
        DeckModified = true;

    bool result = true;
    switch (mode) {
    case 0:
        // Kept by number, so that a save refused later can keep this pair's texts in a file.
        if (rowChanged)
            NoteUnsavedPair(CurrentPairNo);
        if (rowChanged && static_cast<size_t>(CurrentPairNo) < PairEditDate.size()) {
            PairEditDate[static_cast<size_t>(CurrentPairNo)] = Today;
            PairEditTime[static_cast<size_t>(CurrentPairNo)] = TimeOfDayNumber();
        }
        break;
    case 1:
    case 3:
        // A move leaves the number of pairs as it was.
        if (PairCount >= MaxPairs && !(mode == 3 && MovePair)) {
            ShowPairLimitMessage(this);
            result = false;
            break;
        }
        // The row step keeps PairCount equal to the table's rows.
        result = mode == 1 ? PairRowsInsert(CurrentPairNo) : PairRowsStoreCopy();
        if (result)
            deckRowsChanged();
        break;
    case 2:
        if (PairCount <= 3) {
            kit::Dialogs::message(QStringLiteral("Warning"),
                                  QStringLiteral("Pairs cannot be deleted if less than three pairs will remain."),
                                  kit::MsgIcon::Warning, kit::MsgButtons::Ok, this);
            break;
        }
        {
            const int remembered = CurrentPairNo;
            result = PairRowsDelete(CurrentPairNo);
            if (result)
                deckRowsChanged();
            CurrentPairNo = std::min(remembered, PairCount);
        }
        break;
    default:
        break;
    }

    if (EditorHooks.SetExitDeckEnabled)
        EditorHooks.SetExitDeckEnabled(false);
    QuietReopen = false;
    if (mode == 2 && FQuestion)
        FQuestion->show();
    return result;
}

bool TFEditor::beginNewPairAtEnd()
{
    return beginNewPairAt(PairCount + 1);
}

bool TFEditor::beginNewPairAt(int n)
{
    if (PairCount >= MaxPairs) {
        ShowPairLimitMessage(this);
        return false;
    }
    CurrentPairNo = std::clamp(n, 1, PairCount + 1);
    m_pendingInsertAt = CurrentPairNo <= PairCount ? CurrentPairNo : 0;
    AddingPair = true;
    return true;
}

bool TFEditor::writePendingPair()
{
    if (!newPairPending())
        return true;
    if (PairCount >= MaxPairs) {
        ShowPairLimitMessage(this);
        return false;
    }
    // The boxes keep what was typed (PairEdited stays): the row is filled at the pair's save.
    const bool edited = PairEdited;
    if (!PairRowsInsert(CurrentPairNo - 1))
        return false;
    m_pendingInsertAt = 0;
    deckRowsChanged();
    PairEdited = edited;
    return true;
}

void TFEditor::deckRowsChanged()
{
    // The edit left the deck in memory as an open of the files it wrote would: nothing is closed
    // and read again, and the pair shown stays where the command puts it.
    if (EditorHooks.DeckRowsChanged)
        EditorHooks.DeckRowsChanged();
}

bool TFEditor::checkLimits()
{
    int question = QMemo->plainTextCRLF().size();
    for (auto* b : EMC)
        question += b->plainTextCRLF().size();
    for (auto* b : EH)
        question += b->plainTextCRLF().size();
    question += ECategory->currentText().size() + EQAVI->text().size() + EQBMP->text().size();
    if (question > MaxSideLength) {
        kit::Dialogs::message(QStringLiteral("Question Section Too Large"), tooLargeText(true, question),
                              kit::MsgIcon::Error, kit::MsgButtons::Ok, this);
        return false;
    }
    int answer = AMemo->plainTextCRLF().size();
    for (auto* b : EFIB)
        answer += b->plainTextCRLF().size();
    for (auto* b : ECMT)
        answer += b->plainTextCRLF().size();
    answer += EAAVI->text().size() + EABMP->text().size();
    if (answer > MaxSideLength) {
        kit::Dialogs::message(QStringLiteral("Answer Section Too Large"), tooLargeText(false, answer),
                              kit::MsgIcon::Error, kit::MsgButtons::Ok, this);
        return false;
    }
    return true;
}

bool TFEditor::checkPlainFormat(const std::array<kit::RichContent, DeckColumnCount>& cells)
{
    // The plain format cuts values to SourceValueLimit characters when it reads them back, and a
    // pair's two lines must stay under the load limit, or the saved deck would not reopen whole.
    struct Value {
        int column;
        const char* name;
    };
    static const Value values[] = {
        {colHint1, "Hint #1"},  {colHint2, "Hint #2"},       {colHint3, "Hint #3"},       {colChoice1, "MC#1"},
        {colChoice2, "MC#2"},   {colChoice3, "MC#3"},        {colChoice4, "MC#4"},        {colChoice5, "MC#5"},
        {colChoice6, "MC#6"},   {colComment1, "Comment #1"}, {colComment2, "Comment #2"}, {colComment3, "Comment #3"},
        {colFillIn1, "FIB #1"}, {colFillIn2, "FIB #2"},      {colFillIn3, "FIB #3"},      {colFillIn4, "FIB #4"},
        {colFillIn5, "FIB #5"}, {colFillIn6, "FIB #6"},
    };
    for (const Value& v : values) {
        QString text = cells[v.column].plainText();
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        if (text.size() > SourceValueLimit) {
            kit::Dialogs::message(
                QStringLiteral("Entry Too Large for a .qzs File"),
                QString::fromLatin1(v.name) + QStringLiteral(" of this pair holds ") + QString::number(text.size()) +
                    QStringLiteral(" characters; a .qzs file keeps at most ") + QString::number(SourceValueLimit) +
                    QStringLiteral(" characters in each hint, comment, multiple choice and fill-in answer. Shorten "
                                   "it, or save the deck as a .qzu file using the File|Save As main menu selection."),
                kit::MsgIcon::Error, kit::MsgButtons::Ok, this);
            return false;
        }
    }
    kit::RichTable single(1, DeckColumnCount);
    for (int c = 0; c < DeckColumnCount; ++c)
        single.cell(0, c).content = cells[c];
    const int n = std::max(1, CurrentPairNo);
    const QString q = ComposeQuestionLine(n, single, 0);
    const QString a = ComposeAnswerLine(n, single, 0);
    const int limit = TwoKLimit == 1 ? 2100 : 8200;
    const int total = static_cast<int>(q.size() + 4 + a.size());
    if (total >= limit || q.size() > SourceLineLimit || a.size() > SourceLineLimit) {
        kit::Dialogs::message(
            QStringLiteral("Pair Too Large for a .qzs File"),
            QStringLiteral("This pair needs ") + QString::number(total) +
                QStringLiteral(" characters in the .qzs file, and the limit for this file is ") +
                QString::number(limit - 1) +
                QStringLiteral(". Shorten the pair, or save the deck as a .qzu file using the File|Save As main menu "
                               "selection."),
            kit::MsgIcon::Error, kit::MsgButtons::Ok, this);
        return false;
    }
    return true;
}

bool TFEditor::saveCategory()
{
    const QString text = ECategory->currentText();
    if (text.isEmpty())
        return true;
    if (CategoryNameCount == 0) {
        CategoryNameCount = 1;
        CategoryNames[1] = text;
        const QSignalBlocker block(ECategory);
        ECategory->addItem(text);
        ECategory->setEditText(text);
        return true;
    }
    for (int i = 1; i <= CategoryNameCount; ++i) {
        if (SameTextAscii(text, CategoryNames[static_cast<size_t>(i)])) {
            const QSignalBlocker block(ECategory);
            ECategory->setEditText(CategoryNames[static_cast<size_t>(i)]);
            return true;
        }
    }
    if (CategoryNameCount >= MaxCategories) {
        // A category some pair of the deck already has is no new category.
        const int count = std::min<int>(PairCount, static_cast<int>(PairCategories.size()) - 1);
        for (int p = 1; p <= count; ++p)
            if (SameTextAscii(text, PairCategories[static_cast<size_t>(p)]))
                return true;
        kit::Dialogs::message(QStringLiteral("Category Limit"),
                              QStringLiteral("This file has already used the limit of 100 Categories.") +
                                  QStringLiteral("Please use one of the existing Categories for this pair."),
                              kit::MsgIcon::Warning, kit::MsgButtons::Ok, this);
        return false;
    }
    ++CategoryNameCount;
    CategoryNames[static_cast<size_t>(CategoryNameCount)] = text;
    const QSignalBlocker block(ECategory);
    ECategory->addItem(text);
    ECategory->setEditText(text);
    return true;
}

// ---------------------------------------------------------------- pair kind

void TFEditor::setKindControls(bool choices, bool allNone, bool correct, bool fillIns)
{
    for (int k = 0; k < 6; ++k) {
        CBMC[k]->setEnabled(choices);
        EMC[k]->setEnabled(choices);
        LabelFIB[k]->setEnabled(fillIns);
        EFIB[k]->setEnabled(fillIns);
    }
    RBAll->setEnabled(allNone);
    RBNone->setEnabled(allNone);
    Label26->setEnabled(allNone);
    if (!allNone) {
        untick(RBAll);
        untick(RBNone);
    }
    RBCorrect->setEnabled(correct);
    if (correct)
        RBCorrect->setChecked(true);
    else
        untick(RBCorrect);
    CBConjugate->setEnabled(fillIns);
    if (!fillIns)
        CBConjugate->setChecked(false);
}

void TFEditor::RBStandardClick()
{
    PairEdited = true;
    if (!PairLoading)
        m_kindInherited = false;
    setKindControls(false, false, false, false);
    showPairKind();
}

void TFEditor::RBMultipleChoiceClick()
{
    PairEdited = true;
    if (!PairLoading)
        m_kindInherited = false;
    setKindControls(true, true, true, false);
    showPairKind();
}

void TFEditor::RBFillInClick()
{
    PairEdited = true;
    if (!PairLoading)
        m_kindInherited = false;
    setKindControls(false, false, false, true);
    showPairKind();
}

void TFEditor::RBTrueFalseClick(QObject* /*sender*/)
{
    // The sender's own toggle has ticked it by now: the captions follow the ticked radio.
    PairEdited = true;
    if (!PairLoading)
        m_kindInherited = false;
    setKindControls(false, true, false, false);
    showPairKind();
    RBAll->setChecked(true);
}

void TFEditor::CBMC1Click()
{
    PairEdited = true;
    RBCorrect->setChecked(true);
}

void TFEditor::CBConjugateClick()
{
    PairEdited = true;
    if (!PairLoading)
        m_kindInherited = false;
    showPairKind();
}

int TFEditor::shownPairType() const
{
    if (RBStandard->isChecked())
        return ptStandard;
    if (RBMultipleChoice->isChecked())
        return ptMultipleChoice;
    if (RBFillIn->isChecked())
        return CBConjugate->isChecked() ? ptMultiFillIn : ptFillIn;
    if (RBTrueFalse->isChecked())
        return ptTrueFalse;
    if (RBYesNo->isChecked())
        return ptYesNo;
    return -1;
}

QString TFEditor::pairKindText() const
{
    auto caption = [](const QAbstractButton* b) { return b->text().remove(QLatin1Char('&')); };
    QString kind;
    switch (shownPairType()) {
    case ptStandard:
        kind = caption(RBStandard);
        break;
    case ptMultipleChoice:
        kind = caption(RBMultipleChoice);
        break;
    case ptFillIn:
        kind = caption(RBFillIn);
        break;
    case ptMultiFillIn:
        kind = caption(RBFillIn) + QStringLiteral(", Multiple Fill-in Mode");
        break;
    case ptTrueFalse:
        kind = caption(RBTrueFalse);
        break;
    case ptYesNo:
        kind = caption(RBYesNo);
        break;
    default:
        return {};
    }
    return QuestionPage->GBType->title() + QStringLiteral(": ") + kind;
}

void TFEditor::showPairKind()
{
    const int kind = shownPairType();
    if (kind >= 0) {
        const AnswerRadioCaptions captions = AnswerRadioCaptionsFor(kind);
        RBAll->setText(captions.all);
        RBNone->setText(captions.none);
    }
    const QString text = pairKindText();
    LPairKindA->setText(text);
    LPairKindQD->setText(text);
}

} // namespace qm
