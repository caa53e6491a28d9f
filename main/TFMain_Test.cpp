#include "main/TFMain.h"

// The main window's part in a running test: the countdown and the menu command that ends it.

#include <QAction>
#include <QLabel>
#include <QTimer>

#include "kit/base/Clock.h"
#include "kit/base/Dialogs.h"
#include "main/TFWarn2Min.h"
#include "main/TestCountdown.h"
#include "study/TFQuestion.h"
#include "study/StudyHooks.h"
#include "study/TestGrading.h"
#include "study/TestTaking.h"

namespace qm {

void TFMain::Timer2Timer()
{
    const TestCountdownStep step = TestCountdownTick(kit::Clock::now());
    if (step.expired) {
        // Stopped first: the question window's close reads a stopped timer as "time is up" and
        // saves without asking; the tick may come while a box of the test is open.
        Timer2->stop();
        kit::Dialogs::show(TimeExpiredText, this);
        FileExit->trigger();
        return;
    }
    if (FQuestion)
        if (auto* timer = FQuestion->findChild<QLabel*>(QStringLiteral("PTimer")))
            timer->setText(step.remaining);
    if (FWarn2Min) {
        if (step.showWarning)
            FWarn2Min->show();
        if (step.hideWarning && FWarn2Min->isVisible())
            FWarn2Min->hide();
    }
}

void TFMain::SaveTestExit1Click()
{
    FileExitQA->setEnabled(true);
    if (FQuestion)
        FQuestion->close();
}

void TFMain::InstallTestHooks()
{
    TestHooks.setCountdownRunning = [](bool run) {
        if (!FMain)
            return;
        if (run) {
            FMain->Timer2->start();
            // The first tick comes a second later: the panel shows the time left from the start.
            if (FQuestion)
                if (auto* timer = FQuestion->findChild<QLabel*>(QStringLiteral("PTimer")))
                    timer->setText(TestTimeRemaining(kit::Clock::now()));
        } else
            FMain->Timer2->stop();
    };
    TestHooks.countdownRunning = [] { return FMain && FMain->Timer2->isActive(); };
    // The question window's answer buttons hand a test's answer over here: stored, graded, then
    // the next question or the end of a one-pass test.
    StudyHooks.CheckTestAnswer = [] {
        TakeTestAnswer();
        if (FQuestion)
            ApplyTestStep(TestAfterAnswer(), FQuestion);
    };
}

} // namespace qm
