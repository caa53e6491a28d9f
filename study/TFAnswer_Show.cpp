// TFAnswer: showing the answer, grading choice and fill-in pairs, composing the answer text.

#include "study/TFAnswer.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <optional>
#include <utility>

#include "core/DeckDocument.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/MediaFiles.h"
#include "kit/base/Dialogs.h"
#include "kit/media/MediaPlayer.h"
#include "kit/base/Paths.h"
#include "study/AnswerPanels.h"
#include "study/AutoChoice.h"
#include "study/Grading.h"
#include "study/StudyHooks.h"
#include "study/StudyTimerGuard.h"
#include "study/StudyView.h"
#include "study/TFQuestion.h"

namespace qm {

namespace {

// A null cell gives an empty string, so grading can compare the six accepted and given slots
// without checking each pointer.
QString plainOf(const kit::RichContent* cell)
{
    return cell ? cell->plainText() : QString();
}

// True when the first accepted-answer slot is missing or empty; this decides between fill-in
// grading, self-grading and hiding the text box.
bool firstAcceptedEmpty()
{
    return !CurrentSide.ChoiceData[0] || CurrentSide.ChoiceData[0]->isEmpty();
}

// Automatic choice applies only to a pair that is neither a real choice pair nor a fill-in pair;
// when it applies, gradeChoice replaces the side text instead of extending it.
bool autoChoiceInEffect()
{
    return PseudoMCOn && !RealMCPair && !PairIsFillIn;
}

// Reversed showing shows the question side, so its files and text come from "Q"; otherwise from
// "A".
QString sideLetterShown()
{
    return ReversedShowing ? QStringLiteral("Q") : QStringLiteral("A");
}

// The empty block is appended first, so the text begins its own paragraph instead of running on
// from the last block.
void newParagraph(kit::RichContent& cell, const QString& text, int style)
{
    cell.blocks.append(kit::RichBlock{});
    AppendText(cell, text, style);
}

} // namespace

// The steps run in a fixed order: reset the per-showing flags, colour and place the window, parse
// the shown side, grade it, then fill the status, buttons, comment, number colour, text and sound,
// and finally restart Timer1 from a tick count of zero. m_graded becomes true only after the side
// parses, so a pair that fails to parse is never recorded by FormHide or RecordShownGrade.
void TFAnswer::FormShow()
{
    // 1.-2.
    if (StudyHooks.SetExitDeckEnabled)
        StudyHooks.SetExitDeckEnabled(true);
    if (StudyHooks.MainFont)
        setFont(StudyHooks.MainFont());
    // The answer colour and direction are set first; a reversed showing switches to the question
    // colour once the side has parsed.
    SetViewBackground(Memo1, ACurBkGndColor);
    Memo1->setLayoutDirection(DefaultBiDirA ? Qt::RightToLeft : Qt::LeftToRight);
    // Shown again, unanswered, after a close that recorded its grade kept the deck open (its save
    // failed): that grade counts once. A new run clears AnswerShownOnce, so a close that went
    // through leaves nothing behind for the next deck.
    const bool recordedAlready =
        std::exchange(m_recordedPair, 0) == CurrentPairNo && CurrentPairNo != 0 && AnswerShownOnce;
    // m_passReopened starts false, so a correct answer marks the pair psRight in recordGrade
    // unless the priority-list button reopens it during this showing.
    QuestionIsUp = false;
    AnswerShownOnce = true;
    AnswerCorrect = false;
    CommentClickCount = 0;
    m_graded = false;
    m_verdictShown = false;
    m_passReopened = false;
    // FormHide leaves m_recordOnHide true, so without this the same pair's grade would be recorded
    // a second time when this showing is hidden.
    if (recordedAlready)
        m_recordOnHide = false;
    // 3.-8.
    applyColoursAndCaptions();
    // The window is placed before parsing, so it sits in its place even when the side cannot be
    // read.
    placeWindow();
    // The stop and pause buttons are shown again only under autopilot, at step 13.
    for (QToolButton* b : {SBStop1, SBPause1, SBStop4, SBPause4})
        b->hide();
    // 9. the answer side (the question side when the answer was asked)
    const QString sideLetter = ReversedShowing ? QStringLiteral("Q") : QStringLiteral("A");
    // On a parse failure the message appears only when a table is loaded and the deck has pairs;
    // the pair number is padded to four places, so pair 7 reads as "   7". The window then offers
    // only the way on, and m_graded stays false.
    if (!ParseShownSide(sideLetter, CurrentPairNo)) {
        if (DeckTable && PairCount > 0)
            kit::Dialogs::message(QStringLiteral("Answer Syntax Error"),
                                  QStringLiteral("Quizmark has encountered an error in Answer  ") +
                                      QStringLiteral("%1").arg(CurrentPairNo, 4) +
                                      QStringLiteral("  and cannot correctly process this Answer.  "),
                                  kit::MsgIcon::Error);
        clearShownPair();
        FocusStudyControl(BBNextQ);
        AnswerTickCount = 0;
        Timer1->start();
        return;
    }
    if (ReversedShowing)
        SetViewBackground(Memo1, QCurBkGndColor);
    // 10.-11.
    showPictureArea(ReversedShowing ? QStringLiteral("Q") : QStringLiteral("A"));
    loadGradeImages();
    // 12. grading; the cheer or jeer waits until the answer is on the screen (below)
    m_graded = true;
    // The verdict stays empty for a self-graded pair: no cheer or jeer plays and m_verdictShown
    // stays false, which RecordShownGrade needs to record anything.
    std::optional<bool> verdict;
    // An answer code or automatic choice means choice grading. Otherwise fill-in grading applies,
    // unless fill-in-as-standard is set, when the first accepted answer is filled on an unreversed
    // side or a pseudo fill-in setting is on. With neither, both marks are hidden and
    // AnswerCorrect stays false.
    if (!CurrentSide.AnswerCode.isEmpty() || autoChoiceInEffect()) {
        verdict = gradeChoice();
    } else if (FIBAsStandardOn == 0 &&
               ((!firstAcceptedEmpty() && !ReversedShowing) || ReversedPseudoFIB == 1 || PseudoFIBOn)) {
        verdict = gradeFillIn();
    } else {
        Image2->hide();
        Image3->hide();
    }
    m_verdictShown = verdict.has_value();
    // 13.
    if (AutoPilot == 1) {
        Image2->hide();
        Image3->hide();
        for (QToolButton* b : {SBStop1, SBPause1, SBStop4, SBPause4})
            b->show();
    }
    // 14.-15.
    showStatus();
    // The button panel is chosen after the status, so its setting of the show-my-answer button is
    // the one that stays.
    chooseButtonPanel();
    // 16. The comment button and its blinking belong to the comment features.
    const bool comment = CurrentSide.NoteData[0] && !CurrentSide.NoteData[0]->isEmpty() && EnableComments != 0 &&
                         !(AnswerCorrect && NoComment == 1);
    SBComment->setEnabled(comment);
    SetBlinkLit(SBComment, false);
    if (comment)
        Timer2->start();
    else
        Timer2->stop();
    // 17. number colour
    QColor numberColour = StudyPanelColor();
    // Colour coding applies only outside the editor preview: a priority pair in priority-list mode
    // is green, and in history mode status 1 is sky blue and status 2 green; any other case keeps
    // the panel colour.
    if (AllowColorCoding == 1 && !PreviewFromEditor && CurrentPairNo < int(PairFlags.size())) {
        if (QAMode == qaPriorityList && (PairFlags[CurrentPairNo] & pfPriority))
            numberColour = ColorOfNumber(MoneyGreen);
        else if (QAMode == qaHistory && PairHistoryStatus[CurrentPairNo] == 1)
            numberColour = ColorOfNumber(SkyBlue);
        else if (QAMode == qaHistory && PairHistoryStatus[CurrentPairNo] == 2)
            numberColour = ColorOfNumber(MoneyGreen);
    }
    SetPanelColour(PANumber, numberColour);
    // 18. text and sound
    Memo1->clear();
    // Center == 1 centres the shown text.
    if (!SideHasNoText && CurrentSide.TextData)
        ShowRichContent(Memo1, *CurrentSide.TextData, Center == 1);
    // The cheer or jeer plays (and waits) with the answer and its image laid out and shown, and
    // before the answer's own sound, which shares the player.
    if (verdict) {
        // Laying out first puts the answer and its mark on screen before the cheer or jeer; the
        // second FormResize below then covers the unjudged path.
        FormResize();
        PlayCheerOrJeer(*verdict);
    }
    startSound(ReversedShowing ? QStringLiteral("Q") : QStringLiteral("A"));
    // 19.
    FormResize();
    // The self-graded panel focuses the Correct button, the choice panel the next-question button;
    // with the browse panel focus is left as it is.
    if (DE->isVisible())
        FocusStudyControl(BBCorrect);
    else if (MC->isVisible())
        FocusStudyControl(BBNextQ);
    AnswerTickCount = 0;
    Timer1->start();
}

// Captions follow the pair's flags: a priority pair offers removal and a disabled pair
// re-enabling, while a pair number beyond PairFlags counts as flags 0, so it offers adding and
// disabling.
void TFAnswer::applyColoursAndCaptions()
{
    const QColor panel = StudyPanelColor();
    SetPanelColour(PCategory, panel);
    SetPanelColour(PANumber, panel);
    if (AllowColorCoding == 1) {
        for (QLabel* l : {PLeft, PLBox, PTotal})
            SetPanelColour(l, ColorOfNumber(SkyBlue));
        SetPanelColour(PCorrect, ColorOfNumber(MoneyGreen));
        SetPanelColour(PPercent, ColorOfNumber(MoneyGreen));
        SetPanelColour(PIncorrect, ColorOfNumber(ColorRed));
    } else {
        for (QLabel* l : {PLeft, PLBox, PTotal, PCorrect, PIncorrect, PPercent})
            SetPanelColour(l, panel);
    }
    // Show-my-answer is disabled when the question window showed the self-graded panel, since
    // there is no typed answer to show.
    SBShowMyAnswer->setEnabled(!(FQuestion && FQuestion->shownPanel() == TAnswerPanel::DE));
    const int flags = CurrentPairNo < int(PairFlags.size()) ? PairFlags[CurrentPairNo] : 0;
    const QString list = (flags & pfPriority) ? QStringLiteral("&Remove Pair from Priority List")
                                              : QStringLiteral("&Add Pair to Priority List");
    const QString disable =
        (flags & pfDisabled) ? QStringLiteral("Re-&enable this Pair") : QStringLiteral("&Disable this Pair");
    BBAddToList1->setText(list);
    BBAddToList2->setText(list);
    BBDisable1->setText(disable);
    BBDisable2->setText(disable);
    BBTryAgain->setEnabled(!NoRetrySwitch);
    BBShowAgain->setEnabled(!NoRetrySwitch);
    setWindowTitle(AnswerModeText(PreviewFromEditor, QAMode) + CaptionFileName());
}

void TFAnswer::placeWindow()
{
    // With no screen a 1024 by 768 area is assumed. A saved left or top lying within 50 pixels of
    // the screen's right or bottom edge, or beyond it, is reset: with a width of 1280 and ALeft
    // 1300, ALeft becomes 30.
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
    if (QLeft > screen.width() - 50)
        QLeft = 30;
    if (QTop > screen.height() - 50)
        QTop = 52;
    if (ALeft > screen.width() - 50)
        ALeft = 30;
    if (ATop > screen.height() - 50)
        ATop = 52;
    // The buttons and the right/wrong images need the room of the smallest size.
    setMinimumSize(StudyWindowMinimumSize(this));
    const int minHeight = minimumHeight();
    // Synchronised windows reuse the question window's place and size, except when KeepQOpen is 1,
    // when the answer uses its own place saved by FormHide.
    if (SyncWin != 0 && KeepQOpen != 1)
        PlaceStudyWindow(this, QPoint(QLeft, QTop), QSize(QWidth, QHeight), minHeight);
    else
        PlaceStudyWindow(this, QPoint(ALeft, ATop), QSize(AWidth, AHeight), minHeight);
}

// Everything is cleared first, so nothing from the previous pair remains when this side has no
// picture or side file. The picture comes from the pair's own file, else from the all-answers
// graphic on an unreversed side, else from the all-questions graphic on a reversed one.
void TFAnswer::showPictureArea(const QString& sideLetter)
{
    image->clear();
    image->hide();
    RTFEdit->hide();
    m_picture = QImage();
    ARTFFile = SideFilePath(DeckPath, sideLetter, CurrentPairNo, QStringLiteral(".RTF"));
    const QString sideFile = kit::Paths::findExisting(ARTFFile);
    // Whatever is there under the side file's name is read, so that a pipe or a folder there is
    // reported rather than passed over.
    const bool hasSideFile = !sideFile.isEmpty();
    QString path;
    if (!CurrentSide.PictureFile.isEmpty())
        path = ValidateMediaFileNamed(QStringLiteral("BMP"), CurrentSide.PictureFile);
    else if (!ReversedShowing && ShowForAllA == 1 && !AllAGraphic.isEmpty())
        path = ValidateMediaFile(QStringLiteral("BMPALLA"));
    else if (ReversedShowing && ShowForAllQ == 1 && !AllQGraphic.isEmpty())
        path = ValidateMediaFile(QStringLiteral("BMPALLQ"));
    if (!path.isEmpty())
        m_picture = LoadStudyPicture(path);
    image->setVisible(!m_picture.isNull());
    if (hasSideFile && LoadSideFile(RTFEdit, sideFile))
        RTFEdit->show();
    // The picture area is shown when the picture panel is not set free or a side file exists; the
    // text box is hidden only when the picture area is up and the side needs no text box.
    const bool pictureArea = PicturePanelFree == 0 || hasSideFile;
    const bool noTextBox =
        SideHasNoText && (firstAcceptedEmpty() || ReversedShowing) && ReversedPseudoFIB == 0 && !PseudoFIBOn;
    ScrollBox1->setVisible(pictureArea);
    ScrollBox2->setVisible(!(pictureArea && noTextBox));
}

void TFAnswer::loadGradeImages()
{
    // Each image set holds a right and a wrong image at 2 * ImageSet and 2 * ImageSet + 1, so set
    // 3 uses 6 and 7; a missing image falls back to a word.
    const QPixmap right = StudyHooks.AnswerImage ? StudyHooks.AnswerImage(ImageSet * 2) : QPixmap();
    const QPixmap wrong = StudyHooks.AnswerImage ? StudyHooks.AnswerImage(ImageSet * 2 + 1) : QPixmap();
    if (right.isNull())
        Image2->setText(QStringLiteral("Right!"));
    else
        Image2->setPixmap(right);
    if (wrong.isNull())
        Image3->setText(QStringLiteral("Wrong"));
    else
        Image3->setPixmap(wrong);
    // The slot takes the larger width and larger height of the two marks, and both marks fill the
    // slot, so either one appears at the same place.
    const QSize size = Image2->sizeHint().expandedTo(Image3->sizeHint());
    ImageSlot->setFixedSize(size);
    for (QLabel* mark : {Image2, Image3})
        mark->setGeometry(QRect(QPoint(0, 0), size));
}

// The given answer is read from slot 1; an answer that timed out is passed to GradeChoice along
// with the code and the choice count.
bool TFAnswer::gradeChoice()
{
    const QString given = plainOf(AnswerWork.GivenAnswer[1]);
    const bool right =
        GradeChoice(CurrentSide.AnswerCode, given, ChoiceCount, AnswerTimedOut != 0, autoChoiceInEffect());
    showGrade(right);
    // The composer reparses the shown side: take its text before this side's text is extended.
    kit::RichContent correct;
    // The composed correct answer is copied before the side text changes; when the composer
    // returns nothing, the copy stays empty.
    if (const kit::RichContent* built = BuildChoiceAnswerText(CurrentPairNo, sideLetterShown()))
        correct = *built;
    kit::RichContent& text = *CurrentSide.TextData;
    // Under automatic choice the side text is replaced; otherwise two empty blocks, plus the one
    // newParagraph adds, set the correct answer apart from the existing text.
    if (autoChoiceInEffect())
        text.clear();
    else if (!text.isEmpty()) {
        text.blocks.append(kit::RichBlock{});
        text.blocks.append(kit::RichBlock{});
    }
    const int style = StringStyle(AnswerFontForStrings);
    newParagraph(text, QStringLiteral("The correct answer is:"), style);
    AppendLineBreak(text);
    // When the question window's all-choice button reads "&True" or "&Yes", code "A" is shown as
    // True or Yes and any other code as False or No; any other caption, or no question window,
    // shows the composed answer.
    const QString kind = FQuestion ? FQuestion->BBMCAll->text() : QString();
    const bool allCode = CurrentSide.AnswerCode == QLatin1String("A");
    if (kind == QLatin1String("&True"))
        AppendText(text, allCode ? QStringLiteral("True") : QStringLiteral("False"), style);
    else if (kind == QLatin1String("&Yes"))
        AppendText(text, allCode ? QStringLiteral("Yes") : QStringLiteral("No"), style);
    else
        AppendContent(text, correct, false);
    return right;
}

// Accepted slots 0 to 5 are paired with given slots 1 to 6, since GivenAnswer counts from 1.
bool TFAnswer::gradeFillIn()
{
    std::array<QString, 6> accepted;
    std::array<QString, 6> given;
    for (int k = 0; k < 6; ++k) {
        accepted[k] = plainOf(CurrentSide.ChoiceData[k]);
        given[k] = plainOf(AnswerWork.GivenAnswer[k + 1]);
    }
    // A reversed pseudo fill-in, or a pseudo fill-in with no first accepted answer, grades against
    // the side's own text; copying it into the first choice slot makes that slot non-empty for the
    // later checks.
    const bool automatic = ReversedPseudoFIB == 1 || (PseudoFIBOn && accepted[0].isEmpty());
    if (automatic && CurrentSide.TextData) {
        accepted[0] = CurrentSide.TextData->plainText();
        if (CurrentSide.ChoiceData[0])
            *CurrentSide.ChoiceData[0] = *CurrentSide.TextData;
    }
    const bool right = GradeFillIn(accepted, given, PairIsMultiFillIn, BlankCount, CheckCase != 0, CheckOrder != 0);
    showGrade(right);
    kit::RichContent& text = *CurrentSide.TextData;
    if (!text.isEmpty()) {
        text.blocks.append(kit::RichBlock{});
        text.blocks.append(kit::RichBlock{});
    }
    const int style = StringStyle(AnswerFontForStrings);
    // A filled second slot gives a heading and a numbered list, such as "1. Paris" then "2. Lyon".
    // A single answer is shown as its own paragraph, except when it was taken from the side text,
    // which already shows it.
    const bool several = !accepted[1].isEmpty();
    if (several) {
        newParagraph(text,
                     PairIsMultiFillIn ? QStringLiteral("You had to answer with all of the following:")
                                       : QStringLiteral("You could have answered with any of the following:"),
                     style);
        AppendLineBreak(text);
        AppendLineBreak(text);
        AppendText(text, QStringLiteral("1. "), style);
        AppendText(text, accepted[0], style);
        AppendLineBreak(text);
    } else if (!automatic) {
        newParagraph(text, accepted[0], style);
    }
    // Numbers follow slot positions, and empty slots are skipped: with slots 0, 1 and 3 filled the
    // list reads 1, 2 and 4.
    for (int k = 1; k < 6; ++k) {
        if (accepted[k].isEmpty())
            continue;
        AppendText(text, QString::number(k + 1) + QStringLiteral(". ") + accepted[k], style);
        AppendLineBreak(text);
    }
    return right;
}

// AnswerCorrect set here is what recordGrade promotes or demotes on and what the comment
// suppression reads.
void TFAnswer::showGrade(bool right)
{
    AnswerCorrect = right;
    Image2->setVisible(right && AutoPilot != 1);
    Image3->setVisible(!right && AutoPilot != 1);
}

// Scored modes are qaEqual through qaLeitner, plus the editor preview; the remaining count is
// hidden in the preview, the Leitner box is shown only in Leitner mode, and an out-of-range pair
// shows no box.
void TFAnswer::showStatus()
{
    PCategory->setText(CurrentSide.Category.isEmpty() ? QStringLiteral("Category") : CurrentSide.Category);
    PANumber->setText(QString::number(CurrentPairNo));
    const bool scored = (QAMode >= qaEqual && QAMode <= qaLeitner) || PreviewFromEditor;
    PLeft->setText(QString::number(RemainingCount()));
    PLeft->setVisible(scored && !PreviewFromEditor);
    PLBox->setText(CurrentPairNo < int(PairLeitnerBox.size()) ? QString::number(PairLeitnerBox[CurrentPairNo])
                                                              : QString());
    PLBox->setVisible(scored && QAMode == qaLeitner);
    for (QWidget* w :
         {static_cast<QWidget*>(PTotal), static_cast<QWidget*>(PCorrect), static_cast<QWidget*>(PIncorrect),
          static_cast<QWidget*>(PPercent), static_cast<QWidget*>(SBShowMyAnswer)})
        w->setVisible(scored);
    ShowCounters(PTotal, PCorrect, PIncorrect, PPercent);
}

// Browse mode always shows the browse panel. Otherwise a pair is self-graded when it has no answer
// code and either no first accepted answer or fill-in-as-standard, or when it is reversed without
// reversed pseudo fill-in; either pseudo setting forces the choice panel.
void TFAnswer::chooseButtonPanel()
{
    if (QAMode == qaBrowse && !PreviewFromEditor) {
        showOnly(BR);
        SBShowMyAnswer->setEnabled(true);
        return;
    }
    bool selfGraded = (CurrentSide.AnswerCode.isEmpty() && (firstAcceptedEmpty() || FIBAsStandardOn)) ||
                      (ReversedShowing && !ReversedPseudoFIB);
    if (PseudoMCOn || PseudoFIBOn)
        selfGraded = false;
    showOnly(selfGraded ? DE : MC);
    SBShowMyAnswer->setEnabled(!selfGraded);
}

// The player buttons stay disabled until PlayStudyMedia enables them. AWAVFile is set even in fast
// timed mode, which plays nothing. A named media file takes precedence over the side's WAV file,
// and video plays inside ScrollBox1.
void TFAnswer::startSound(const QString& sideLetter)
{
    for (QToolButton* b : MP2Buttons)
        b->setEnabled(false);
    AWAVFile = SideFilePath(DeckPath, sideLetter, CurrentPairNo, QStringLiteral(".WAV"));
    if (QAMode == qaFastTimed)
        return;
    const QString path = !CurrentSide.MediaFile.isEmpty()
                             ? ValidateMediaFileNamed(QStringLiteral("MM"), CurrentSide.MediaFile)
                             : kit::Paths::findExisting(AWAVFile);
    if (!path.isEmpty())
        PlayStudyMedia(m_player, MP2Buttons, path, IsVideoName(path.toUpper()) ? ScrollBox1 : nullptr);
}

// Leaves an empty pair on screen after a parse failure, with the number still shown so the failing
// pair can be found.
void TFAnswer::clearShownPair()
{
    Memo1->clear();
    image->clear();
    image->hide();
    RTFEdit->clear();
    RTFEdit->hide();
    m_picture = QImage();
    ScrollBox1->hide();
    ScrollBox2->show();
    Image2->hide();
    Image3->hide();
    PCategory->setText(QStringLiteral("Category"));
    PANumber->setText(QString::number(CurrentPairNo));
    SBComment->setEnabled(false);
    SetBlinkLit(SBComment, false);
    for (QToolButton* b : MP2Buttons)
        b->setEnabled(false);
    // Only the way on: nothing was graded, so nothing can be recorded or tried again.
    showOnly(MC);
    BBTryAgain->setEnabled(false);
    FormResize();
}

// Exactly one of the three panels is visible afterwards.
void TFAnswer::showOnly(QFrame* panel)
{
    for (QFrame* p : {DE, MC, BR})
        p->setVisible(p == panel);
}

// m_resizing stops this from running again while it is already resizing.
void TFAnswer::FormResize()
{
    if (m_resizing)
        return;
    // The text area takes what remains after two 6-pixel margins, the status band and the panels,
    // and is never less than 20 high: with height 500, band 40 and panels 60 it is 500 - 12 - 40 -
    // 60 = 388, and the panels start at 46 + 388 + 6 = 440, ending at 500.
    const int m = 6;
    const int t = StatusBandHeight(StatusPanel, width());
    const int w = width();
    // The panels share one place below the text, as high as the tallest of them needs at this
    // width: a large font puts their buttons on a second line, which a fixed height cut off.
    int p = 0;
    for (QFrame* panel : {DE, MC, BR})
        p = std::max({p, panel->minimumHeight(), panel->layout() ? panel->layout()->heightForWidth(w - 1) : 0});
    const int top = t + m;
    const int h = std::max(height() - 2 * m - t - p, 20);
    StatusPanel->setGeometry(0, 0, w, t);
    LayoutSideArea(top, w, h, ScrollBox2, ScrollBox1, Memo1, image, RTFEdit);
    // The picture is scaled afresh from the stored original each time, so repeated resizes never
    // degrade it.
    if (!m_picture.isNull())
        image->setPixmap(ScaledStudyPicture(m_picture, image->size(), NoScale == 1));
    for (QFrame* panel : {DE, MC, BR})
        panel->setGeometry(0, top + h + 6, w - 1, p);
}

} // namespace qm
