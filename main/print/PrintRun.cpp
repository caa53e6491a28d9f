/*
 * Serves the print commands. PrintPairOrder chooses which pair numbers a print covers.
 * PrintCommandRun lets only the outermost of nested print commands set and later clear the global
 * print flags. PrintWindowsHidden hides the main and study windows while a print runs, then shows
 * again only those that were up. PrintOrPreview reads those flags to either print the job straight
 * away or show the preview window for it.
 */
#include "main/print/PrintRun.h"

#include "core/AppHooks.h"
#include "core/DeckStore.h"
#include "core/Globals.h"
#include "core/PrintOptions.h"
#include "core/ProgramPrinter.h"
#include "kit/base/Dialogs.h"
#include "main/print/TFPrintPreview.h"
#include "study/Selection.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"

#include <QFileInfo>
#include <QPrinter>
#include <QWidget>
#include <QCoreApplication>

namespace qm {

namespace {

// A pair whose index lies past the category or Leitner box list is out of range. The pair range is
// inclusive: LowRange 3 and HighRange 5 take pairs 3, 4 and 5. Any other range kind takes every
// pair.
bool pairInRange(int i)
{
    switch (RangeKind) {
    case rkCategory:
        return static_cast<size_t>(i) < PairCategories.size() && IsSelectedRange(PairCategories[size_t(i)]);
    case rkLeitnerBoxes:
        return static_cast<size_t>(i) < PairLeitnerBox.size() && InLeitnerRange(PairLeitnerBox[size_t(i)]);
    case rkPairRange:
        return i >= LowRange && i <= HighRange;
    default:
        return true;
    }
}

// With IncludeDisabled set to 1, every pair counts. Otherwise a pair with no entry in PairFlags
// counts as enabled, and one with an entry counts only if its flag is below pfDisabled.
bool pairEnabled(int i)
{
    if (IncludeDisabled == 1)
        return true;
    return static_cast<size_t>(i) >= PairFlags.size() || PairFlags[size_t(i)] < pfDisabled;
}

TFPrintPreview* g_ownPreview = nullptr;

TFPrintPreview& previewWindow()
{
    // The start-up instance; a program part run on its own (tests) gets one kept for the run and
    // deleted with the application object, as a window must be.
    if (FPrintPreview)
        return *FPrintPreview;
    // Made on first use only. The post routine deletes it when the application object goes and
    // clears the pointer, so a later call makes a new one.
    if (!g_ownPreview) {
        g_ownPreview = new TFPrintPreview();
        qAddPostRoutine([] {
            delete g_ownPreview;
            g_ownPreview = nullptr;
        });
    }
    return *g_ownPreview;
}

} // namespace

// Returns 1-based pair numbers in ascending order, and an empty list when no deck is open. With
// currentRange false it returns all of 1 to PairCount.
QList<int> PrintPairOrder(bool currentRange)
{
    QList<int> pairs;
    if (!DeckOpen || PairCount <= 0)
        return pairs;
    pairs.reserve(PairCount);
    for (int i = 1; i <= PairCount; ++i)
        if (!currentRange || (pairEnabled(i) && pairInRange(i)))
            pairs.append(i);
    return pairs;
}

// ---------------------------------------------------------------- one command at a time

namespace {
bool printCommandRunning = false;
} // namespace

// m_started is true only when no other run is active. A nested run changes no flags here or in its
// destructor.
PrintCommandRun::PrintCommandRun() : m_started(!printCommandRunning)
{
    if (!m_started)
        return;
    printCommandRunning = true;
    // PrintConfirmed 1 with PrintFromPreview 0 makes PrintOrPreview show the preview rather than
    // print.
    PrintConfirmed = 1;
    PrintFromPreview = 0;
}

PrintCommandRun::~PrintCommandRun()
{
    if (!m_started)
        return;
    printCommandRunning = false;
    PrintConfirmed = 0;
    PrintFromPreview = 0;
    PreviewShowing = 0;
}

// ---------------------------------------------------------------- hidden windows

PrintWindowsHidden::PrintWindowsHidden(QWidget* mainWindow) : m_main(mainWindow), m_jumpBefore(JumpInProgress) {}

// Shows hidden windows again, then puts JumpInProgress back even when hide was never called.
PrintWindowsHidden::~PrintWindowsHidden()
{
    restore();
    JumpInProgress = m_jumpBefore;
}

// Repeated calls do nothing. The visibility flags are recorded so that restore shows only the
// windows that were up.
void PrintWindowsHidden::hide()
{
    if (m_hidden)
        return;
    m_hidden = true;
    JumpInProgress = true;
    m_mainWasUp = m_main && m_main->isVisible();
    m_questionWasUp = FQuestion && FQuestion->isVisible();
    m_answerWasUp = FAnswer && FAnswer->isVisible();
    if (m_answerWasUp)
        FAnswer->hide();
    if (m_questionWasUp)
        FQuestion->hide();
    if (m_mainWasUp)
        m_main->hide();
}

void PrintWindowsHidden::restore()
{
    if (!m_hidden)
        return;
    m_hidden = false;
    // Still within the jump: showing a study window again shows its pair and selects nothing.
    JumpInProgress = true;
    if (m_mainWasUp && m_main) {
        m_main->show();
        // Showing the main window puts the skin's panel colour back; the deck's own colour, which
        // the study windows take from it, goes on top again.
        if (DeckOpen && AppHooks.applyMainWindowColour)
            AppHooks.applyMainWindowColour();
    }
    // The study windows come back only while a deck is still open.
    if (DeckOpen) {
        if (m_questionWasUp && FQuestion)
            FQuestion->show();
        if (m_answerWasUp && FAnswer)
            FAnswer->show();
    }
    JumpInProgress = m_jumpBefore;
}

// ---------------------------------------------------------------- print or preview

bool RunPrinterSetup(QWidget* parent, std::optional<int> orientation)
{
    ProgramPrinter();
    // A given orientation overrides PrintOrient, and any value other than 1 means portrait.
    const int shown = orientation.value_or(PrintOrient) == 1 ? 1 : 0;
    if (!kit::Printing::runSetupDialogs(parent, shown == 1 ? QPageLayout::Landscape : QPageLayout::Portrait))
        return false;
    // Stored back only when the dialogs were accepted.
    PrintOrient = kit::Printing::currentChoice().orientation == QPageLayout::Landscape ? 1 : 0;
    return true;
}

kit::PrintJob DeckPrintJob(int fromPage, int toPage)
{
    kit::PrintJob job;
    job.title = DeckPath;
    job.fromPage = fromPage;
    job.toPage = toPage;
    const QString stem = QFileInfo(DeckPath).completeBaseName();
    // A deck file named Biology.deck gives Biology.pdf; a path with no base name falls back to
    // Quizmark.pdf.
    job.suggestedPdfName = (stem.isEmpty() ? QStringLiteral("Quizmark") : stem) + QStringLiteral(".pdf");
    return job;
}

bool PrintOrPreview(const kit::Printing::Painter& painter, const kit::PrintJob& job, QWidget* parent)
{
    QPrinter& printer = ProgramPrinter();
    // Prints directly. The three flags are cleared whatever the outcome, and the error message
    // appears only when the job failed without being cancelled.
    if (PrintConfirmed == 0 || PrintFromPreview == 1) {
        QString error;
        bool cancelled = false;
        const bool printed = kit::Printing::print(painter, job, &error, &cancelled, parent);
        // The next job starts from the kept settings, not from this job's page.
        kit::Printing::reloadSettings();
        PrintFromPreview = 0;
        PrintConfirmed = 0;
        PreviewShowing = 0;
        if (!printed && !cancelled) {
            kit::Dialogs::message(QStringLiteral("Print Error"),
                                  QStringLiteral("The print job could not be completed. ") + error,
                                  kit::MsgIcon::Error, kit::MsgButtons::Ok, parent);
            return false;
        }
        return true;
    }
    // The preview shows the pages the print would give.
    printer.setDocName(job.title);
    printer.setFromTo(job.fromPage, job.toPage);
    previewWindow().ShowPages(painter);
    printer.setDocName(QString());
    kit::Printing::reloadSettings();
    return true;
}

} // namespace qm
