// TFQuestion: showing a pair, the window's geometry and the hand-over to the answer window.

#include "study/TFQuestion.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include "core/DeckDocument.h"
#include "core/DeckStore.h"
#include "core/DeckTable.h"
#include "core/MediaFiles.h"
#include "kit/base/Dialogs.h"
#include "kit/widgets/WindowPlace.h"
#include "kit/media/MediaPlayer.h"
#include "kit/base/Paths.h"
#include "kit/base/Picture.h"
#include "kit/base/RtfReader.h"
#include "study/StudyHooks.h"
#include "study/StudyView.h"
#include "study/TFZoom.h"
#include "study/TFAnswer.h"

namespace qm {

void TFQuestion::FormShow()
{
    // 1. timers and the exit-deck command
    AnswerTimedOut = 0;
    if (StudyHooks.SetExitDeckEnabled)
        StudyHooks.SetExitDeckEnabled(true);
    Timer2->setInterval(QuestionTimerInterval());
    // The countdown and the autopilot belong to the study modes; browse and fast timed mode have
    // no answer to wait for (fast timed mode waits for its Start button).
    if ((UseTimer == 1 || AutoPilot == 1) && QAMode >= qaEqual && QAMode <= qaLeitner)
        Timer2->start();
    // 2. The demo folio's first pair introduces the program and is never turned into a choice.
    if (DeckPath.contains(QLatin1String("QMFOLIO DEMO"), Qt::CaseInsensitive) && CurrentPairNo == 1) {
        PseudoFIBOn = false;
        PseudoMCOn = false;
    }
    // 3.-5. fonts, colours, text direction
    if (StudyHooks.MainFont)
        setFont(StudyHooks.MainFont());
    applyColours();
    SetViewBackground(Memo1, QCurBkGndColor);
    const Qt::LayoutDirection qDir = DefaultBiDirQ ? Qt::RightToLeft : Qt::LeftToRight;
    const Qt::LayoutDirection aDir = DefaultBiDirA ? Qt::RightToLeft : Qt::LeftToRight;
    Memo1->setLayoutDirection(qDir);
    EBFillIn->setLayoutDirection(aDir);
    for (int k = 1; k <= 6; ++k)
        EFIM[k]->setLayoutDirection(aDir);
    RTFEdit->setLayoutDirection(aDir);
    // 6.
    QuestionIsUp = true;
    HintsShown = 0;
    if (!(TryAgain && ClearFIB == 0)) {
        EBFillIn->clear();
        for (int k = 1; k <= 6; ++k)
            EFIM[k]->clear();
    }
    // 7. window place, pulled back onto the screen
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
    if (QLeft > screen.width() - 50)
        QLeft = 30;
    if (QTop > screen.height() - 50)
        QTop = 52;
    PlaceStudyWindow(this, QPoint(QLeft, QTop), QSize(QWidth, QHeight), MinHeight);
    // 8. caption and the top band
    applyCaption();
    // 9. The answer text is choice 1 of an automatic multiple choice.
    if (PseudoMCOn && AnswerWork.AnswerCopy) {
        AnswerWork.AnswerCopy->clear();
        if (ParseShownSide(QStringLiteral("A"), CurrentPairNo) && CurrentSide.TextData)
            *AnswerWork.AnswerCopy = *CurrentSide.TextData;
    }
    // 10. the question side
    m_sideParsed = ParseShownSide(QStringLiteral("Q"), CurrentPairNo);
    if (!m_sideParsed) {
        // Without a loaded deck there is no pair to complain about: the window is only cleared.
        if (DeckTable && PairCount > 0)
            kit::Dialogs::message(QStringLiteral("Question Syntax Error"),
                                  QStringLiteral("Quizmark has encountered an error in Question  ") +
                                      QStringLiteral("%1").arg(CurrentPairNo, 4) +
                                      QStringLiteral("  and cannot correctly process this Question.  "),
                                  kit::MsgIcon::Error);
        // The pair before stays out of sight: showing its text would pass it off as this one.
        clearShownPair();
        focusAnswerPanel();
        QuestionTicks = 0;
        return;
    }
    if (AnswerWork.QuestionCopy && CurrentSide.TextData)
        *AnswerWork.QuestionCopy = *CurrentSide.TextData;
    // 11.-12. fill-in boxes and the side asked: an answer is typed in the deck's answer style,
    // beside a question shown in the question style
    SetEditTyping(EBFillIn, ACurBkGndColor, AnswerTextStyle);
    for (int k = 1; k <= 6; ++k)
        SetEditTyping(EFIM[k], ACurBkGndColor, AnswerTextStyle);
    decideSide();
    // 13. number colour
    QColor numberColour = StudyPanelColor();
    if (AllowColorCoding == 1 && !PreviewFromEditor && CurrentPairNo < int(PairFlags.size())) {
        if (QAMode == qaPriorityList && (PairFlags[CurrentPairNo] == 1 || PairFlags[CurrentPairNo] == 3))
            numberColour = ColorOfNumber(MoneyGreen);
        else if (QAMode == qaHistory && PairHistoryStatus[CurrentPairNo] != 0)
            numberColour = ColorOfNumber(PairHistoryStatus[CurrentPairNo] == 1 ? SkyBlue : MoneyGreen);
    }
    SetPanelColour(PQNumber, numberColour);
    // 14.-15. side file and picture
    const QString sideLetter = ReversedShowing ? QStringLiteral("A") : QStringLiteral("Q");
    QRTFFile = SideFilePath(DeckPath, sideLetter, CurrentPairNo, QStringLiteral(".RTF"));
    showPictureArea();
    // 16. category and number
    PCategory->setText(CurrentSide.Category.isEmpty() ? QStringLiteral("Category") : CurrentSide.Category);
    PQNumber->setText(QString::number(CurrentPairNo));
    // 17. The test panels and the test countdown belong to test taking.
    // 18.-19.
    showStatusPanels();
    // 20. hint button
    const bool hint = CurrentSide.NoteData[0] && !CurrentSide.NoteData[0]->isEmpty() && EnableHints != 0;
    if (hint)
        Timer1->start();
    else
        Timer1->stop();
    SBHint->setEnabled(hint);
    SBTestHint->setEnabled(hint);
    SetBlinkLit(SBHint, false);
    SetBlinkLit(SBTestHint, false);
    // 21.-22. answer panel and text
    setupAnswerPanel();
    showText();
    // 23. sound
    startSound();
    // 24. A test puts its stored answer back here (test taking).
    if (FileKind == fkTest)
        showTestState();
    // 25.
    FormResize();
    focusAnswerPanel();
    QuestionTicks = 0;
}

void TFQuestion::applyColours()
{
    const QColor panel = StudyPanelColor();
    SetPanelColour(PCategory, panel);
    SetPanelColour(PQNumber, panel);
    QLabel* numbers[] = {PLeft, PLBox, PTotal, PCorrect, PIncorrect, PPercent, PLeftTest, PQTest};
    if (AllowColorCoding == 1) {
        for (QLabel* l : {PLeft, PLBox, PTotal, PLeftTest})
            SetPanelColour(l, ColorOfNumber(SkyBlue));
        for (QLabel* l : {PCorrect, PPercent})
            SetPanelColour(l, ColorOfNumber(MoneyGreen));
        SetPanelColour(PIncorrect, ColorOfNumber(ColorRed));
        SetPanelColour(PQTest, QApplication::palette().color(QPalette::Button));
    } else {
        for (QLabel* l : numbers)
            SetPanelColour(l, panel);
        if (MainSkin == QLatin1String("None"))
            SetPanelColour(PLeftTest, ColorOfNumber(SkyBlue));
    }
}

void TFQuestion::applyCaption()
{
    const QString name = CaptionFileName();
    if (FileKind == fkTest) {
        // Test taking lays the window out for a test.
        setWindowTitle(QStringLiteral("Test - ") + name);
        StatusPanel->hide();
        TestPanel->show();
        return;
    }
    StatusPanel->show();
    TestPanel->hide();
    BBCheckFI->setText(QStringLiteral("&Check My Answer"));
    setWindowTitle(QuestionModeText(PreviewFromEditor, QAMode) + name);
}

void TFQuestion::decideSide()
{
    ReversedShowing = 0;
    ReversedPseudoFIB = 0;
    m_secondAcceptedEmpty = true;
    if (!TryAgain)
        ReversalDraw = DrawUnit();
    ReversalInput in;
    in.ansFirst = AnsFirst;
    in.randAnsFirst = RandAnsFirst;
    in.pseudoMC = PseudoMCOn;
    in.pseudoFIB = PseudoFIBOn;
    in.draw = ReversalDraw;
    in.firstChoiceEmpty = !CurrentSide.ChoiceData[0] || CurrentSide.ChoiceData[0]->isEmpty();
    in.fillIn = PairIsFillIn;
    const bool candidate = AnsFirst == 1 || (RandAnsFirst == 1 && (ReversalDraw < 0.5 || PseudoMCOn));
    if (!candidate || !in.firstChoiceEmpty)
        return;
    SetViewBackground(Memo1, ACurBkGndColor);
    ParseShownSide(QStringLiteral("A"), CurrentPairNo);
    in.secondAcceptedEmpty = !CurrentSide.ChoiceData[1] || CurrentSide.ChoiceData[1]->isEmpty();
    m_secondAcceptedEmpty = in.secondAcceptedEmpty;
    const ReversalResult r = DecideReversal(in);
    if (!r.reversed) {
        ParseShownSide(QStringLiteral("Q"), CurrentPairNo);
        SetViewBackground(Memo1, QCurBkGndColor);
        return;
    }
    ReversedShowing = 1;
    ReversedPseudoFIB = r.reversedPseudoFIB ? 1 : 0;
    // Asked from the answer side, the blank is filled with question text.
    SetEditTyping(EBFillIn, QCurBkGndColor, QuestionTextStyle);
}

void TFQuestion::showPictureArea()
{
    image->clear();
    image->hide();
    RTFEdit->hide();
    m_picture = QImage();
    // Whatever is there under the side file's name is read, so that a pipe or a folder there is
    // reported rather than passed over.
    m_hasSideFile = !kit::Paths::findExisting(QRTFFile).isEmpty();
    QString path;
    QString stored;
    if (!CurrentSide.PictureFile.isEmpty()) {
        stored = CurrentSide.PictureFile;
        path = ValidateMediaFileNamed(QStringLiteral("BMP"), stored);
    } else if (!ReversedShowing && ShowForAllQ == 1 && !AllQGraphic.isEmpty()) {
        stored = AllQGraphic;
        path = ValidateMediaFile(QStringLiteral("BMPALLQ"));
    } else if (ReversedShowing && ShowForAllA == 1 && !AllAGraphic.isEmpty()) {
        stored = AllAGraphic;
        path = ValidateMediaFile(QStringLiteral("BMPALLA"));
    }
    if (!path.isEmpty())
        m_picture = LoadStudyPicture(path);
    if (!m_picture.isNull())
        image->show();
    if (m_hasSideFile) {
        RTFEdit->clear();
        if (LoadSideFile(RTFEdit, kit::Paths::findExisting(QRTFFile)))
            RTFEdit->show();
    }
    const bool pictureArea = PicturePanelFree == 0 || m_hasSideFile;
    ScrollBox1->setVisible(pictureArea);
    ScrollBox2->setVisible(!(pictureArea && SideHasNoText));
}

void TFQuestion::showStatusPanels()
{
    const bool scored = (QAMode >= qaEqual && QAMode <= qaLeitner) || PreviewFromEditor;
    PLeft->setText(QString::number(RemainingCount()));
    PLeft->setVisible(scored && !PreviewFromEditor);
    PLBox->setText(CurrentPairNo < int(PairLeitnerBox.size()) ? QString::number(PairLeitnerBox[CurrentPairNo])
                                                              : QString());
    PLBox->setVisible(scored && QAMode == qaLeitner);
    for (QLabel* l : {PTotal, PCorrect, PIncorrect, PPercent})
        l->setVisible(scored);
    ShowCounters(PTotal, PCorrect, PIncorrect, PPercent);
}

void TFQuestion::showText()
{
    Memo1->clear();
    if (SideHasNoText || !CurrentSide.TextData)
        return;
    if (ReversedPseudoFIB && PairIsFillIn && m_secondAcceptedEmpty && CurrentSide.ChoiceData[0]) {
        // The answer's text, a blank line and the word that fills the blank.
        AppendLineBreak(*CurrentSide.TextData);
        AppendLineBreak(*CurrentSide.TextData);
        AppendContent(*CurrentSide.TextData, *CurrentSide.ChoiceData[0], true);
    }
    ShowRichContent(Memo1, *CurrentSide.TextData, Center == 1);
}

void TFQuestion::startSound()
{
    for (QToolButton* b : MP1Buttons)
        b->setEnabled(false);
    const QString sideLetter = ReversedShowing ? QStringLiteral("A") : QStringLiteral("Q");
    QWAVFile = SideFilePath(DeckPath, sideLetter, CurrentPairNo, QStringLiteral(".WAV"));
    if (QAMode == qaFastTimed)
        return;
    QString path;
    if (!CurrentSide.MediaFile.isEmpty())
        path = ValidateMediaFileNamed(QStringLiteral("MM"), CurrentSide.MediaFile);
    else
        path = kit::Paths::findExisting(QWAVFile);
    if (path.isEmpty())
        return;
    PlayStudyMedia(m_player, MP1Buttons, path, IsVideoName(path.toUpper()) ? ScrollBox1 : nullptr);
}

void TFQuestion::focusAnswerPanel()
{
    if (DE->isVisible())
        FocusStudyControl(BBDispAns);
    else if (MC->isVisible())
        FocusStudyControl(BBMCAll);
    else if (FI->isVisible())
        FocusStudyControl(EBFillIn);
    else if (CO->isVisible())
        FocusStudyControl(EFIM[1]);
}

void TFQuestion::clearShownPair()
{
    Memo1->clear();
    image->clear();
    image->hide();
    RTFEdit->clear();
    RTFEdit->hide();
    m_picture = QImage();
    m_hasSideFile = false;
    ScrollBox1->hide();
    ScrollBox2->show();
    PCategory->setText(QStringLiteral("Category"));
    PQNumber->setText(QString::number(CurrentPairNo));
    Timer1->stop();
    SBHint->setEnabled(false);
    SetBlinkLit(SBHint, false);
    SetBlinkLit(SBTestHint, false);
    for (QToolButton* b : MP1Buttons)
        b->setEnabled(false);
    // Only the way on: "Display the Answer" skips the answer window for a pair that cannot be read.
    showOnly(DE);
    m_panel = TAnswerPanel::DE;
}

void TFQuestion::FormResize()
{
    QSize minimum = StudyWindowMinimumSize(this);
    // A large menu font widens the button panels (the glossary row and its set's caption): the
    // window is never narrower than the shown panel needs, within the screen.
    const QRect available = kit::AvailableArea(this);
    for (QFrame* panel : {DE, MC, FI, CO, BR, TM})
        if (panel->isVisibleTo(this) && panel->layout())
            minimum.setWidth(std::max(minimum.width(),
                                      std::min(panel->layout()->minimumSize().width() + 1, available.width())));
    MinWidth = minimum.width();
    MinHeight = minimum.height();
    if (m_resizing)
        return;
    m_resizing = true;
    if (height() < MinHeight || width() < MinWidth)
        resize(std::max(width(), MinWidth), std::max(height(), MinHeight));
    m_resizing = false;
    const int m = 6;
    // A fill-in panel with its glossary row is taller than the others.
    int p = MC->height();
    for (QFrame* panel : {FI, CO})
        if (panel->isVisibleTo(this))
            p = std::max(p, panel->height());
    int w = width();
    int top = m;
    int h = 0;
    if (FileKind == fkTest && TestPanel->isVisible()) {
        // A test's panel stands beside the question, at the height its rows need, so that the
        // question keeps the window's full height.
        const int panelWidth = std::max(200, TestPanel->sizeHint().width());
        h = std::max(height() - 2 * m - p, 20);
        TestPanel->setGeometry(w - panelWidth - m, m, panelWidth, std::min(h, TestPanel->sizeHint().height()));
        w -= panelWidth + m;
    } else {
        const int t = StatusPanel->isVisible() ? StatusBandHeight(StatusPanel, w) : 0;
        top = t + m;
        h = std::max(height() - 2 * m - t - p, 20);
        StatusPanel->setGeometry(0, 0, w, t);
    }
    LayoutSideArea(top, w, h, ScrollBox2, ScrollBox1, Memo1, image, RTFEdit);
    if (!m_picture.isNull())
        image->setPixmap(ScaledStudyPicture(m_picture, image->size(), NoScale == 1));
    for (QFrame* panel : {DE, MC, FI, CO, BR, TM})
        panel->setGeometry(0, top + h + 6, width() - 1, panel->height());
}

void TFQuestion::FormHide()
{
    handOver(true);
}

void TFQuestion::HideMinus()
{
    handOver(false);
}

void TFQuestion::handOver(bool fromHide)
{
    // The exit-deck command stays as it is: the deck is still open, and every open goes through
    // that command, whatever window (if any) comes next.
    Timer1->stop();
    // The countdown and the autopilot's question time belong to this showing: left running they
    // would finish the question again while the answer shows, or while the editor is up. Fast
    // timed mode hides and shows the window at every step inside a tick and keeps its pace; a
    // closed deck ends every run.
    if (!DeckOpen || QAMode != qaFastTimed)
        Timer2->stop();
    // The frame's place, as the window is placed again.
    QLeft = StudyWindowPlace(this).x();
    QTop = StudyWindowPlace(this).y();
    QHeight = height();
    QWidth = width();
    m_player->close();
    TryAgain = 0;
    QuestionIsUp = false;
    // A pair that could not be read goes to no answer window: there is nothing to grade.
    if (!m_sideParsed)
        return;
    const bool scoredMode = QAMode >= qaEqual && QAMode <= qaLeitner;
    bool open = DeckOpen && !JumpInProgress;
    // A preview from the editor always shows its pair's answer, whatever the study options.
    if (!(fromHide && PreviewFromEditor)) {
        open = open && QOnly != 1 && scoredMode;
        if (fromHide)
            open = open && KeepQOpen == 0;
    }
    if (open && FAnswer)
        FAnswer->show();
}

void TFQuestion::ImageClick()
{
    ZoomPicture(m_picture);
}

} // namespace qm
