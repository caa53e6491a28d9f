#include "editor/TFEditor.h"

#include "core/DeckDocument.h"
#include "core/DeckSearch.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/GeneralRoutines.h"
#include "core/Glossary.h"
#include "core/RecentFiles.h"
#include "core/Settings.h"
#include "core/WarningSlots.h"
#include "editor/EditorHooks.h"
#include "editor/EditorTextTools.h"
#include "editor/TFFind.h"
#include "kit/base/Paths.h"
#include "kit/widgets/RichEdit.h"
#include "kit/widgets/WindowPlace.h"
#include "study/StudyTimerGuard.h"
#include "study/StudyView.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>

namespace qm {

namespace {


void enableCommand(QWidget* button, bool on)
{
    if (button)
        button->setEnabled(on);
}

/// Ticks or unticks a radio button even when it is the only ticked one of its group.
void setRadio(QRadioButton* radio, bool on)
{
    if (radio->isChecked() == on)
        return;
    if (on) {
        radio->setChecked(true);
        return;
    }
    radio->setAutoExclusive(false);
    radio->setChecked(false);
    radio->setAutoExclusive(true);
}

QString cellText(int row, int column)
{
    if (!DeckTable || row < 0 || row >= DeckTable->rows || column >= DeckTable->columns)
        return {};
    return DeckTable->cell(row, column).content.plainText();
}

const char* const EditorMenuItems[] = {
    "File1",           "EditCopyQ",         "EditCopyA",     "EditCopyBoth",    "EditFileInQM", "EditToggleBrowse",
    "EditCurrentPair", "DeleteCurrentPair", "ShowMyAnswer1", "ClickHorCButton", "Search1",      "Options1",
    "Tutor1",          "Learner1",          "Demo1"};
const char* const EditorCommandItems[] = {"MoveToMemo", "ENextPair", "EPreviousPair"};
const char* const EditorToolButtons[] = {"SBFileOpen",        "SBSubjectOutline", "SBFileNew",     "SBFileSave",
                                         "SBEditCurrentPair", "SBInsertPair",     "SBInsertAtEnd", "SBCopyCurrentPair"};

void enableNamed(QWidget* main, const char* name, bool enabled)
{
    if (!main)
        return;
    const QString objectName = QString::fromLatin1(name);
    if (auto* menu = main->findChild<QMenu*>(objectName)) {
        menu->menuAction()->setEnabled(enabled);
        return;
    }
    if (auto* action = main->findChild<QAction*>(objectName)) {
        action->setEnabled(enabled);
        return;
    }
    if (auto* widget = main->findChild<QWidget*>(objectName))
        widget->setEnabled(enabled);
}

} // namespace

void TFEditor::setMainWindowForEditing(bool editing)
{
    QWidget* main = EditorHooks.MainWindow ? EditorHooks.MainWindow() : nullptr;
    if (!main)
        return;
    for (const char* name : EditorMenuItems)
        enableNamed(main, name, !editing);
    for (const char* name : EditorCommandItems)
        enableNamed(main, name, editing);
    for (const char* name : EditorToolButtons)
        enableNamed(main, name, !editing);
    // Speech is not part of this edition; the introduction can be replayed only when it exists.
    enableNamed(main, "SBTextToSpeech", false);
    enableNamed(main, "SBReplayIntro", !editing && !IntroFile.isEmpty() && QFileInfo::exists(IntroFile));
}

void TFEditor::loadWindowGeometry()
{
    auto readOr = [](const char* key, int fallback) {
        const QString name = QString::fromLatin1(key);
        int value = ReadSettingInt(name);
        if (value == 30000) {
            value = fallback;
            WriteSettingInt(name, value);
        }
        return value;
    };
    EditorLeft = readOr("EditorLeft", 10);
    EditorTop = readOr("EditorTop", 10);
    EditorWidth = readOr("EditorWidth", 640);
    EditorHeight = readOr("EditorHeight", 441);
    EditorTableFontSize = readOr("EditorTableFontSize", 10);
    const QRect screenArea = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    int left = EditorLeft;
    int top = EditorTop;
    if (left > screenArea.width() - 50)
        left = 10;
    if (top > screenArea.height() - 50)
        top = 10;
    // Measured at the size the window will have: the tabs decide its least width.
    FitTabsToScreen();
    resize(EditorWidth, EditorHeight);
    // Stored places are frame places; the title bar stays on the screen wherever it came from.
    kit::MoveFrame(this, kit::KeepFrameOnScreen(QPoint(left, top), frameGeometry().size(), kit::AvailableArea(this)));
    SETableFont->setValue(EditorTableFontSize);
}

void TFEditor::chooseStartPage()
{
    const bool questionUp = FQuestion && FQuestion->isVisible();
    const bool answerUp = FAnswer && FAnswer->isVisible();
    int page = Notebook->currentIndex();
    if (OpenToRavevAdid == 1)
        page = pgQuickDeck;
    else if (AutoResetPage == 1 || AddingPair || questionUp) {
        if (page != pgQuickDeck)
            page = pgQuestion;
    } else if (answerUp)
        page = pgAnswer;
    Notebook->setCurrentIndex(page);
    const QSignalBlocker block(TabSet);
    TabSet->setCurrentIndex(page);
}

void TFEditor::directEmptyBoxes()
{
    const QList<kit::RichEdit*> questionBoxes{QMemo, QQDMemo, EH[0], EH[1], EH[2]};
    const Qt::LayoutDirection qDir = DefaultBiDirQ != 0 ? Qt::RightToLeft : Qt::LeftToRight;
    const Qt::LayoutDirection aDir = DefaultBiDirA != 0 ? Qt::RightToLeft : Qt::LeftToRight;
    // The choices follow the answer direction.
    for (kit::RichEdit* box : pairBoxes())
        if (box->isEmptyRich())
            box->setParagraphDirection(questionBoxes.contains(box) ? qDir : aDir);
}

void TFEditor::prepareBoxes()
{
    const bool plain = !RichTextSource;
    for (kit::RichEdit* box : pairBoxes())
        box->setPlainOnly(plain);
    const Qt::Alignment align = Center == 1 ? Qt::AlignHCenter : Qt::AlignLeft;
    for (kit::RichEdit* box : pairBoxes())
        box->clearRich();
    directEmptyBoxes();
    for (kit::RichEdit* box : {QMemo, QQDMemo, AMemo, AQDMemo})
        box->setAlignment(align);
    for (kit::RichEdit* box : {QMemo, QQDMemo})
        SetViewBackground(box, QCurBkGndColor);
    for (kit::RichEdit* box : EMC)
        SetViewBackground(box, QCurBkGndColor);
    for (kit::RichEdit* box : {AMemo, AQDMemo})
        SetViewBackground(box, ACurBkGndColor);
    for (kit::RichEdit* box : EFIB)
        SetViewBackground(box, ACurBkGndColor);
}

void TFEditor::FormShow()
{
    PairLoading = true;
    m_typedBoxes.clear();
    m_kindInherited = false;
    // A new pair waiting for its number is left once another pair is shown.
    if (!(AddingPair && CurrentPairNo == m_pendingInsertAt))
        m_pendingInsertAt = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // 1. Plain-text warning, once per run.
    if (PlainFormatWarningDue && !RichTextSource && WarningSlotEnabled(wsEditingQZS)) {
        PlainFormatWarningDue = false;
        ShowWarningSlot(
            wsEditingQZS,
            QStringLiteral("While Quizmark can edit the older .qzs file format, this format does not support the new "
                           "Unicode and mixed font capabilities that were added starting with v10.0. If you wish to "
                           "continue working with this file in the .qzs format, use only the default Q and A fonts "
                           "that are set in Options|Colors/Fonts and avoid using any of the 'font effects' (bold, "
                           "underline, etc.). ") +
                LineBreak + LineBreak +
                QStringLiteral("If you wish to be able to use these capabilities with this file, exit the Editor "
                               "and save the file as a .qzu file using the File|Save As main menu selection."),
            QStringLiteral("Editing .QZS Files"));
    }

    // 2. Font and state.
    setFont(EditorHooks.MainFont ? EditorHooks.MainFont() : QApplication::font());
    EditorShowing = true;
    AutoPilot = 0;

    // 3. Geometry.
    loadWindowGeometry();

    // 4.
    PlayerBusy = false;
    StartFromBeginning = 0;

    // 5. Formatting tools only for rich-text decks.
    Panel10->setVisible(RichTextSource);
    ToolBar1->setVisible(RichTextSource);
    TextTools->setRichDeck(RichTextSource);

    // 6. The main window's commands while the editor is up.
    setMainWindowForEditing(true);

    // 7. Starting page, then 8. the study windows step aside without running the study cycle.
    chooseStartPage();
    // No study timer ticks while the editor is up (a hidden window's timer would show a study
    // window over it); closing the editor restarts those that ran.
    PauseStudyTimers(SavedPairNo);
    DeckOpen = false;
    if (FQuestion && FQuestion->isVisible())
        FQuestion->hide();
    if (FAnswer && FAnswer->isVisible())
        FAnswer->hide();
    DeckOpen = true;

    // 9. Tool tips.
    for (QWidget* w : findChildren<QWidget*>())
        w->setToolTipDuration(EnableTips == 1 ? -1 : 1);

    // 10. Glossary panels follow the main window's glossary command, which keeps ShowGlossary in
    // step with its caption.
    const bool glossaryOn = ShowGlossary == 1;
    if (glossaryOn) {
        for (auto* spin : {PGlossaryQ->findChild<QSpinBox*>(QStringLiteral("SEQ")),
                           PGlossaryA->findChild<QSpinBox*>(QStringLiteral("SEA"))})
            if (spin) {
                const QSignalBlocker block(spin);
                spin->setValue(UseGlossarySet);
            }
        LoadGlossarySet(UseGlossarySet);
        SetupGlossaryButtons();
    }
    PGlossaryQ->setVisible(glossaryOn);
    PGlossaryA->setVisible(glossaryOn);

    // 11. Side-file names of the pair.
    const int n = CurrentPairNo;
    QRTFFile = SideFilePath(DeckPath, QStringLiteral("Q"), n, QStringLiteral(".RTF"));
    ARTFFile = SideFilePath(DeckPath, QStringLiteral("A"), n, QStringLiteral(".RTF"));
    QWAVFile = SideFilePath(DeckPath, QStringLiteral("Q"), n, QStringLiteral(".WAV"));
    AWAVFile = SideFilePath(DeckPath, QStringLiteral("A"), n, QStringLiteral(".WAV"));

    // 12. A recorded sound takes the place of the media file.
    const bool qWav = !FindSideFile(QWAVFile).isEmpty();
    const bool aWav = !FindSideFile(AWAVFile).isEmpty();
    EQAVI->setEnabled(!qWav);
    EAAVI->setEnabled(!aWav);
    for (const char* name : {"BQAVI", "BQPAVI"})
        enableCommand(findChild<QWidget*>(QString::fromLatin1(name)), !qWav);
    for (const char* name : {"BAAVI", "BAPAVI"})
        enableCommand(findChild<QWidget*>(QString::fromLatin1(name)), !aWav);
    enablePlayButtons();

    // 13.
    for (QPushButton* b : {BBFind, BBCopyPairTo, BBMovePairTo, BBSpellPair})
        b->setEnabled(true);

    // 14. and 19. Table View and page check boxes.
    BBUpdateGrid->setEnabled(UpdateGrid != 1);
    {
        const QSignalBlocker b1(CBUpdateGrid), b2(CBOneLineTable), b3(CBAutoResetPage), b4(CBOpenToRavevAdid);
        CBUpdateGrid->setChecked(UpdateGrid == 1);
        CBOneLineTable->setChecked(OneLineTable == 1);
        CBAutoResetPage->setChecked(AutoResetPage == 1);
        CBOpenToRavevAdid->setChecked(OpenToRavevAdid == 1);
    }

    // 15. and 16. Empty boxes with the deck's direction, alignment and colours.
    prepareBoxes();

    // 17.
    for (QCheckBox* box : CBMC)
        box->setChecked(false);

    // 18. Title.
    // The deck's path as the disk spells it: on a system whose file names have case, a path in
    // capitals names another file.
    const QString onDisk = kit::Paths::findExisting(DeckPath);
    const QString shown = ShortenFilePath(onDisk.isEmpty() ? DeckPath : onDisk);
    if (AddingPair || newPairPending())
        setWindowTitle(QStringLiteral("Quizmark Q&A Editor - Adding Pair ") + QString::number(n) +
                       QStringLiteral(" To ") + shown);
    else
        setWindowTitle(QStringLiteral("Quizmark Q&A Editor - Editing Pair ") + QString::number(n) +
                       QStringLiteral(" Of ") + QString::number(PairCount) + QStringLiteral(" In ") + shown);

    // 20. The pair. A number past the last pair is the new pair waiting for its first text.
    if (AddingPair || newPairPending())
        fillNewPair();
    else
        fillExistingPair();
    // A kind ticked already runs no handler: its captions and labels are set here all the same.
    showPairKind();
    // A side stored empty comes back as a left-to-right paragraph: what the user types into it
    // takes the deck's direction all the same.
    directEmptyBoxes();

    // 21.
    if (Notebook->currentIndex() == pgTableView)
        BBUpdateGridClick();

    // 22. A freshly loaded pair starts unedited.
    PairEdited = false;
    IntroChanged = false;
    PairLoading = false;

    // 23. Focus and placeholders.
    focusPlaceholder();
    // A save reloads the pair: the match the find window shows stays selected for its Replace.
    if (FFind)
        FFind->PairReloaded();

    // 24.-26.
    EditorLayoutLocked = false;
    FormResize();
    LoadingPair = false;
    QApplication::restoreOverrideCursor();
}

void TFEditor::focusPlaceholder()
{
    auto select = [this](kit::RichEdit* box, bool question, const QString& dummy) {
        box->setFocus();
        const QString text = box->plainTextCRLF();
        if (IsPlaceholderText(text, question)) {
            box->selectAll();
            PairEdited = true;
        } else if (text.contains(dummy)) {
            box->selectAll();
        }
    };
    switch (Notebook->currentIndex()) {
    case pgQuestion:
        select(QMemo, true, QStringLiteral("dummy question"));
        break;
    case pgAnswer:
        select(AMemo, false, QStringLiteral("dummy answer"));
        break;
    case pgQuickDeck:
        select(QQDMemo, true, QStringLiteral("dummy question"));
        break;
    default:
        break;
    }
}

void TFEditor::fillNewPair()
{
    PairEdited = true;
    BBDown->setEnabled(true);
    if (CurrentPairNo > PairCount)
        BBUp->setEnabled(false);

    // The QuickDeck page has a question and an answer box only: a pair begun there cannot get
    // the choices or blanks of the kind before it, and starts as a standard pair.
    int kind = NewPairType;
    const bool needsEntries = kind == ptMultipleChoice || kind == ptFillIn || kind == ptMultiFillIn;
    if (needsEntries && Notebook->currentIndex() == pgQuickDeck)
        kind = ptStandard;
    m_kindInherited = kind != ptStandard && needsEntries;
    switch (kind) {
    case ptMultipleChoice:
        setRadio(RBMultipleChoice, true);
        break;
    case ptFillIn:
        setRadio(RBFillIn, true);
        CBConjugate->setChecked(false);
        break;
    case ptTrueFalse:
        setRadio(RBTrueFalse, true);
        break;
    case ptYesNo:
        setRadio(RBYesNo, true);
        break;
    case ptMultiFillIn:
        setRadio(RBFillIn, true);
        CBConjugate->setChecked(true);
        break;
    default:
        setRadio(RBStandard, true);
        break;
    }

    const kit::RichStyleSheet& sheet = DeckDocument.styles;
    auto styleOf = [&sheet](int k) {
        return k >= 0 && k < sheet.textStyles.size() ? sheet.textStyles[k] : kit::RichTextStyle{};
    };
    kit::RichParaStyle para;
    para.alignment = Center == 1 ? kit::RichParaStyle::Align::Center : kit::RichParaStyle::Align::Left;
    kit::RichParaStyle qPara = para, aPara = para;
    qPara.rightToLeft = DefaultBiDirQ != 0;
    aPara.rightToLeft = DefaultBiDirA != 0;
    for (kit::RichEdit* box : {QMemo, QQDMemo})
        box->appendRichParagraph(NewQuestionPlaceholder, styleOf(1), qPara);
    for (kit::RichEdit* box : {AMemo, AQDMemo})
        box->appendRichParagraph(NewAnswerPlaceholder, styleOf(2), aPara);
    // The boxes stay empty; what the user types takes the boxes' default fonts.
    for (auto* b : EMC)
        b->setCurrentFont(b->font());
    for (QLineEdit* e : {EQAVI, EQBMP, EAAVI, EABMP})
        e->clear();
    m_storedQPicture.clear();
    m_storedAPicture.clear();

    const bool trueFalse = kind == ptTrueFalse || kind == ptYesNo;
    setRadio(RBAll, trueFalse);
    setRadio(RBNone, false);
    setRadio(RBCorrect, kind == ptMultipleChoice);
}

void TFEditor::setPictureControls(bool question, const QString& rtfFile, const QString& jpgFile,
                                  const QString& pictureFile)
{
    const QString s = question ? QStringLiteral("Q") : QStringLiteral("A");
    QLineEdit* edit = question ? EQBMP : EABMP;
    auto button = [this, &s](const char* suffix) {
        return findChild<QPushButton*>(QStringLiteral("B") + s + QString::fromLatin1(suffix));
    };
    QPushButton* browse = button("BMP");
    QPushButton* display = button("PBMP");
    QPushButton* paste = button("PasteGraphic");
    QPushButton* deletePasted = button("DeletePasted");
    bool editOn = true, displayOn = false, pasteOn = true, deleteOn = false;
    QString text;
    if (!FindSideFile(rtfFile).isEmpty()) {
        editOn = displayOn = pasteOn = deleteOn = false;
    } else if (!jpgFile.isEmpty() && !FindSideFile(jpgFile).isEmpty()) {
        editOn = false;
        displayOn = pasteOn = deleteOn = true;
    } else if (!pictureFile.isEmpty()) {
        text = pictureFile;
        displayOn = true;
        pasteOn = false;
    }
    edit->setText(text);
    edit->setEnabled(editOn);
    enableCommand(browse, editOn);
    enableCommand(display, displayOn);
    enableCommand(paste, pasteOn);
    enableCommand(deletePasted, deleteOn);
}

void TFEditor::tickAnswerCode(const QString& code)
{
    if (code == QStringLiteral("A")) {
        setRadio(RBAll, true);
    } else if (code == QStringLiteral("N")) {
        setRadio(RBNone, true);
    } else {
        bool ok = false;
        const int c = code.toInt(&ok);
        if (!ok || c < 0) {
            // Not a code the editor can show: nothing is ticked, and a save leaves the stored
            // code as it is.
            setRadio(RBAll, false);
            setRadio(RBNone, false);
            setRadio(RBCorrect, false);
            return;
        }
        setRadio(RBCorrect, true);
        if (c >= 1 && c <= 6) {
            CBMC[c - 1]->setChecked(true);
        } else if (c >= 7) {
            const int v = c / 10;
            for (int k = 1; k <= 6; ++k)
                if (v & (1 << (k - 1)))
                    CBMC[k - 1]->setChecked(true);
        }
        // The box handlers tick RBCorrect again; the other two stay unticked.
    }
    if (!RBAll->isChecked() && !RBNone->isChecked() && !RBCorrect->isChecked())
        setRadio(RBCorrect, true);
}

void TFEditor::fillExistingPair()
{
    const int n = CurrentPairNo;
    const int row = n - 1;
    ParsePairRecord(QStringLiteral("Q"), n);
    BBDown->setEnabled(n > 1);
    BBUp->setEnabled(n < PairCount);

    if (RebuildCategoryList) {
        RebuildCategoryList = false;
        RebuildCategories();
    }
    {
        const QSignalBlocker block(ECategory);
        ECategory->setEditText(cellText(row, colQCategory));
    }

    // Pair kind.
    const QString choice1 = CurrentSide.ChoiceData[0] ? CurrentSide.ChoiceData[0]->plainText() : QString();
    const bool choicePair = !choice1.isEmpty();
    if (choicePair) {
        if (choice1 == QStringLiteral("TrueFalse Pair"))
            setRadio(RBTrueFalse, true);
        else if (choice1 == QStringLiteral("YesNo Pair"))
            setRadio(RBYesNo, true);
        else
            setRadio(RBMultipleChoice, true);
    } else if (PairIsFillIn) {
        setRadio(RBFillIn, true);
        CBConjugate->setChecked(PairIsMultiFillIn);
    } else {
        setRadio(RBStandard, true);
    }

    // Question side.
    const kit::RichStyleSheet& side = WorkDocument.styles;
    if (CurrentSide.TextData) {
        QMemo->setRich(*CurrentSide.TextData, side);
        QQDMemo->setRich(*CurrentSide.TextData, side);
    }
    // A true/false or yes/no pair's first choice cell holds its kind marker, not a choice: the
    // box stays empty, so that the marker never becomes a choice of another kind.
    const bool kindMarker = IsPairKindMarker(colChoice1, choice1);
    for (int k = kindMarker ? 1 : 0; k < 6; ++k)
        if (CurrentSide.ChoiceData[k])
            EMC[k]->setRich(*CurrentSide.ChoiceData[k], side);
    for (int k = 0; k < 3; ++k)
        if (CurrentSide.NoteData[k])
            EH[k]->setRich(*CurrentSide.NoteData[k], side);
    {
        const QSignalBlocker b(EQAVI);
        EQAVI->setText(cellText(row, colQMedia));
    }
    // The names as stored: display settings and side files must not change what a save writes.
    m_storedQPicture = cellText(row, colQPicture);
    QJPGFile.clear();
    if (FindSideFile(QRTFFile).isEmpty())
        QJPGFile = SideFilePath(DeckPath, QStringLiteral("Q"), n, QStringLiteral(".JPG"));
    {
        const QSignalBlocker b(EQBMP);
        setPictureControls(true, QRTFFile, QJPGFile, m_storedQPicture);
    }

    // Answer side.
    ParsePairRecord(QStringLiteral("A"), n);
    if (choicePair)
        tickAnswerCode(CurrentSide.AnswerCode);
    else {
        setRadio(RBAll, false);
        setRadio(RBNone, false);
        setRadio(RBCorrect, false);
    }

    const bool textEmpty = !CurrentSide.TextData || CurrentSide.TextData->plainText().isEmpty();
    if (textEmpty && !RBStandard->isChecked()) {
        const kit::RichTextStyle answerStyle =
            DeckDocument.styles.textStyles.size() > 2 ? DeckDocument.styles.textStyles[2] : kit::RichTextStyle{};
        kit::RichParaStyle para;
        para.alignment = Center == 1 ? kit::RichParaStyle::Align::Center : kit::RichParaStyle::Align::Left;
        para.rightToLeft = DefaultBiDirA != 0;
        AMemo->appendRichParagraph(AutomaticAnswerHeader(), answerStyle, para);
        AQDMemo->setRichDocument(AMemo->richDocument());
    } else if (CurrentSide.TextData) {
        AMemo->setRich(*CurrentSide.TextData, side);
        AQDMemo->setRich(*CurrentSide.TextData, side);
    }
    for (int k = 0; k < 6; ++k)
        if (CurrentSide.ChoiceData[k])
            EFIB[k]->setRich(*CurrentSide.ChoiceData[k], side);
    for (int k = 0; k < 3; ++k)
        if (CurrentSide.NoteData[k])
            ECMT[k]->setRich(*CurrentSide.NoteData[k], side);
    {
        const QSignalBlocker b(EAAVI);
        EAAVI->setText(cellText(row, colAMedia));
    }
    enablePlayButtons();
    m_storedAPicture = cellText(row, colAPicture);
    AJPGFile.clear();
    if (FindSideFile(ARTFFile).isEmpty())
        AJPGFile = SideFilePath(DeckPath, QStringLiteral("A"), n, QStringLiteral(".JPG"));
    {
        const QSignalBlocker b(EABMP);
        setPictureControls(false, ARTFFile, AJPGFile, m_storedAPicture);
    }
}

void TFEditor::RebuildCategories()
{
    CategoryNameCount = 0;
    const int count = std::min<int>(PairCount, static_cast<int>(PairCategories.size()) - 1);
    for (int p = 1; p <= count; ++p) {
        QString& s = PairCategories[static_cast<size_t>(p)];
        if (s == QStringLiteral("0"))
            continue;
        bool matched = false;
        for (int i = 1; i <= CategoryNameCount; ++i) {
            if (SameTextAscii(s, CategoryNames[static_cast<size_t>(i)])) {
                s = CategoryNames[static_cast<size_t>(i)];
                matched = true;
                break;
            }
        }
        // A full list keeps its 100 entries; the pair keeps its own category.
        if (!matched && CategoryNameCount < 100) {
            ++CategoryNameCount;
            CategoryNames[static_cast<size_t>(CategoryNameCount)] = s;
        }
    }
    const QSignalBlocker block(ECategory);
    const QString text = ECategory->currentText();
    ECategory->clear();
    for (int i = 1; i <= CategoryNameCount; ++i)
        ECategory->addItem(CategoryNames[static_cast<size_t>(i)]);
    ECategory->setEditText(text);
}

} // namespace qm
