#include "main/TFMain.h"

#include "core/Globals.h"
#include "kit/widgets/Skins.h"
#include "main/FormSupport.h"
#include "main/options/TFOptionsDlg.h"
#include "study/StudyHooks.h"
#include "study/StudyTimerGuard.h"
#include "study/StudyView.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"

#include <QApplication>
#include <QTextBrowser>
#include <QTimer>

#include <optional>
#include <utility>

namespace qm {

namespace {

void setBackground(QWidget* widget, const QColor& color)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, color);
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

} // namespace

void TFMain::refreshStudyWindow(bool rerun)
{
    QWidget* window = nullptr;
    if (QuestionIsUp && FQuestion) {
        if (rerun)
            FQuestion->FormShow();
        window = FQuestion;
    } else if (FAnswer) {
        if (rerun) {
            // Showing the graded answer again with the new options is not a new answer: no cheer
            // or jeer plays, and none is counted.
            const auto cheer = std::exchange(StudyHooks.PlayCheer, nullptr);
            const auto jeer = std::exchange(StudyHooks.PlayJeer, nullptr);
            FAnswer->FormShow();
            StudyHooks.PlayCheer = cheer;
            StudyHooks.PlayJeer = jeer;
        }
        window = FAnswer;
    }
    if (window) {
        window->show();
        window->raise();
        window->activateWindow();
    }
}

int TFMain::RunOptionsDialog()
{
    // The study timers that were running when the dialog opened, and only those, run again after it:
    // OK shows the pair again, which would otherwise start a paused autopilot.
    std::optional<StudyTimerGuard> timers;
    OptionsEffects effects;
    effects.studyTimers = [&timers](bool run) {
        if (run)
            timers.reset();
        else if (!timers)
            timers.emplace();
    };
    effects.buildAutoMultipleChoice = [this] { BuildAutoMultipleChoice(); };
    effects.createCheersAndJeers = [this] { CreateCheersAndJeers(); };
    effects.refreshStudyWindow = [this](bool rerun) { refreshStudyWindow(rerun); };
    effects.changeStudyMode = [this](int fromMode) { studyModeChanged(fromMode); };
    effects.mainWindowHints = [this](bool on) { setProperty("ShowHint", on); };
    effects.disableReplayIntro = [this] {
        if (auto* replay = findChild<QWidget*>(QStringLiteral("SBReplayIntro")))
            replay->setEnabled(false);
    };
    effects.mainWindowColor = [this](const QColor& color) { setBackground(Panel1, color); };
    // The study views take the colour the way their show procedures set it, so a skin cannot hide it.
    effects.questionColor = [](const QColor&) {
        if (FQuestion && FQuestion->Memo1)
            SetViewBackground(FQuestion->Memo1, QCurBkGndColor);
    };
    effects.answerColor = [](const QColor&) {
        if (FAnswer && FAnswer->Memo1)
            SetViewBackground(FAnswer->Memo1, ACurBkGndColor);
    };
    effects.mainWindowFont = [this](const QFont& font, const QColor& color) {
        setFont(font);
        // A new style sheet gives each window back the palette it had before the last one: the
        // panel keeps the colour it shows (the skin's or one chosen for the deck).
        const QColor panel = Panel1->palette().color(Panel1->backgroundRole());
        kit::Skins::setMainText(font, color);
        setBackground(Panel1, panel);
        FitMenuBar();
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, color);
        setPalette(palette);
    };
    effects.reformatDeck = [this](int index, const kit::RichTextStyle& chosen) {
        // The deck's own documents hold the styles derived while editing: they follow the new
        // default font the same way the question style sheet did.
        for (kit::RichDocument* document : {&RichViewEdit1, &RichViewEdit2})
            ApplyDefaultFont(document->styles, index, chosen);
    };
    effects.applySkin = [this] {
        const kit::Skin skin = ApplyChosenSkin();
        setBackground(Panel1, skin.panelColor.isValid() ? skin.panelColor : QApplication::palette().color(QPalette::Window));
    };
    effects.skinColor = [] { return kit::Skins::current().panelColor; };
    effects.answerImage = [this](int index) {
        return index >= 0 && index < ImageList1.size() ? ImageList1[index] : QPixmap();
    };
    TFOptionsDlg dialog(effects, &RVStyleQ, this);
    return dialog.ShowModal();
}

} // namespace qm
