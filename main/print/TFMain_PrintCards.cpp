/*
 * Runs the card print command: the cards dialog, a confirmation, a CardPrintJob built from the
 * range's pairs, a check that the card sheet fits the printer, and then printing or previewing
 * through PrintOrPreview. The outer loop runs while PrintConfirmed is 1; after the dialog, 0 means
 * print and 1 means preview, and an empty range or a sheet error sets it back to 1 so that the
 * dialog shows again. A two-sided job on paper prints its fronts as one job and, once the user
 * confirms the reinserted sheets, its backs as a second. cardPainter wraps PaintCardPages and
 * shares one list of already-named cut pairs between every painter of a run.
 */
#include "main/TFMain.h"

#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/PrintOptions.h"
#include "core/ProgramPrinter.h"
#include "kit/base/Dialogs.h"
#include "main/print/CardPrinting.h"
#include "main/print/PrintRun.h"
#include "main/print/TFQMPrintCards.h"

#include <QPrinter>

#include <memory>

namespace qm {

namespace {

// Shared text appended to the two-pass messages of confirmCardRun and confirmAnswerPass.
const QString TwoPassWarning =
    QStringLiteral("!!!! PLEASE BE SURE THAT YOUR PRINTER WILL NOT BE HARMED BY THIS TWO-PASS OPERATION !!!! ") +
    LineBreak + LineBreak +
    QStringLiteral("Northgrove cannot be responsible for problems caused by this two-pass operation.  Consult your "
                   "printer's owner's nanual if you have any doubt!") +
    LineBreak + LineBreak;

// The question before a run starts: both sides, or one side where only questions get printed.
// False when the user cancelled.
bool confirmCardRun(const TPrintOptions& options, QWidget* parent)
{
    // A two-sided run explains both passes before it starts.
    if (options.bothSides == 1) {
        const QString text =
            QStringLiteral("The first pass will print the selected questions in the mode you have chosen. After this "
                           "operation is complete, you will be prompted to re-insert the pages such that the answers "
                           "print on the back of the questions already printed.  If the Q's and A's are being printed "
                           "as graphics, this can take QUITE a long time - especially for large decks/slow printers") +
            LineBreak + LineBreak + TwoPassWarning +
            QStringLiteral("Press OK to continue with printing your cards or cancel to abort the operation");
        return kit::Dialogs::message(QStringLiteral("Print Entire File"), text, kit::MsgIcon::Information,
                                     kit::MsgButtons::OkCancel, parent) == kit::MsgResult::Ok;
    }
    QString first;
    // A sheet layout other than 1 means individual cards; layout 1 with stock 0 or 1 names that
    // stock; any other stock asks nothing and goes ahead.
    if (options.sheetLayout != 1)
        first = QStringLiteral("You have selected Print One Side on Individual Cards. ");
    else if (options.stock == 0)
        first = QStringLiteral("You have selected Print One Side on Avery 5389 style (1 x 2) card stock.");
    else if (options.stock == 1)
        first = QStringLiteral("You have selected Print One Side on Avery 5388 style (1 x 3) card stock.");
    else
        return true;
    const QString text =
        first + QStringLiteral("This combination will print only the Questions on the front of the cards. If this is "
                               "what you wish, press OK to continue. If you want to have Questions on the front of the "
                               "cards and Answers on the back, press Cancel and restart the operation selecting Print "
                               "Both Sides");
    return kit::Dialogs::message(QStringLiteral("One Side Only?"), text, kit::MsgIcon::Information,
                                 kit::MsgButtons::OkCancel, parent) == kit::MsgResult::Ok;
}

// Asked between the two passes, after the fronts have printed; Cancel skips only the answer pass.
bool confirmAnswerPass(QWidget* parent)
{
    const QString text =
        QStringLiteral("!!! STOP !!! READ ALL OF THE FOLLOWING BEFORE OK'ING THIS MESSAGE!!!") + LineBreak + LineBreak +
        QStringLiteral("Don't do anything more until your printer finishes printing ALL of the Question pages.  THEN "
                       "take the Question pages and reinsert them in your printer so that the remaining blank side "
                       "will be printed and so that the top of the page (the edge bordered by the TOP of the "
                       "lowest-numbered card on the first side) will be the same as it was on the first pass - AND "
                       "the first sheet fed on the second pass is the first sheet that was fed on the first pass, "
                       "etc. ") +
        LineBreak + LineBreak + QStringLiteral("ONLY after this has been done should you then press the OK button below.") +
        LineBreak + LineBreak + TwoPassWarning +
        QStringLiteral("Press OK to continue with printing your cards or Cancel to abort the operation");
    return kit::Dialogs::message(QStringLiteral("Continue With Answer Pass"), text, kit::MsgIcon::Warning,
                                 kit::MsgButtons::OkCancel, parent) == kit::MsgResult::Ok;
}

// Pairs whose card text was cut are named once in a run, when the pages that cut them are done
// (a preview repaints, a two-pass print paints twice).
kit::Printing::Painter cardPainter(const CardPrintJob& job, const QList<int>& passes, bool interleaved,
                                   const std::shared_ptr<QList<int>>& reported, QWidget* parent)
{
    // The lambda holds reported by shared pointer, so every repaint of a preview and both paper
    // passes add to the same list.
    return [job, passes, interleaved, reported, parent](QPrinter& target) {
        QString error;
        QList<int> cut;
        const bool painted = PaintCardPages(target, job, CardPages(job, passes, interleaved), &error, &cut, parent);
        QList<int> fresh;
        // With reported {4} and cut {4, 9}, fresh is {9}, and only pair 9 is named.
        for (int pair : cut)
            if (!reported->contains(pair))
                fresh.append(pair);
        if (!fresh.isEmpty()) {
            *reported += fresh;
            kit::Dialogs::message(QStringLiteral("Card Text Cut"), CardTextCutMessage(fresh), kit::MsgIcon::Warning,
                                  kit::MsgButtons::Ok, parent);
        }
        // The warning does not change the result: the painter reports only whether the pages were
        // painted.
        return painted;
    };
}

} // namespace

void TFMain::PrintCardsClick()
{
    if (!DeckOpen)
        return;
    const PrintCommandRun run;
    if (!run.started())
        return;

    // The study state is left alone: the cards' pairs are computed from the range, and the sides
    // are composed from the deck in stored order.
    PrintWindowsHidden windows(this);
    while (PrintConfirmed == 1) {
        TFQMPrintCards dialog(this);
        // The dialog's printer-setup and preview-warning buttons call back into the main window.
        dialog.OnPrinterSetup = [this] { PrinterSetup1Click(); };
        dialog.OnPreviewWarning = [this] { PrintPreviewWarning(); };
        // A rejected dialog or a Cancelled choice ends the command with PrintConfirmed 0.
        if (dialog.ShowModal() != QDialog::Accepted || dialog.choice() == TFQMPrintCards::Choice::Cancelled) {
            PrintConfirmed = 0;
            break;
        }
        // Preview sets 1, so PrintOrPreview shows the pages; a print choice sets 0, so it prints
        // them.
        PrintConfirmed = dialog.choice() == TFQMPrintCards::Choice::Preview ? 1 : 0;
        const TPrintOptions options = DecodePrintResult(PrintResult);
        ReadPrinterMetrics();
        // Cancelling the confirmation ends the whole command, not just this cycle.
        if (!confirmCardRun(options, this))
            break;
        const CardPrintJob job = CardPrintJob::fromSettings(PrintPairOrder(options.range == prCurrentRange));
        if (job.pairs.isEmpty()) {
            kit::Dialogs::show(QStringLiteral("There are no pairs in the current range to print."), this);
            // Back to the dialog: the loop runs only while PrintConfirmed is 1.
            PrintConfirmed = 1;
            continue;
        }
        const CardSheet sheet = CardSheetFor(ProgramPrinter(), job);
        if (!sheet.ok) {
            kit::Dialogs::show(sheet.error, this);
            PrintConfirmed = 1;
            continue;
        }
        // The windows are hidden only once the checks have passed, so on the first cycle their
        // messages appear with the windows still up.
        windows.hide();
        const QList<int> passes = job.twoSided() ? QList<int>{1, 2} : QList<int>{1};
        const kit::PrintJob printJob = DeckPrintJob(0, 0);
        // A new list for each dialog cycle, so a cut pair is named once per run.
        const auto reported = std::make_shared<QList<int>>();
        // Each call below either prints, leaving PreviewShowing 0 so that the loop ends, or
        // previews, after which PreviewShowing is 0 (closed) or PrintFromPreview is 1 (print on
        // the next pass).
        PreviewShowing = 1;
        while (PreviewShowing == 1) {
            // The dialog's print choice and the preview's print button both mean paper or file
            // output on this pass.
            const bool printing = PrintConfirmed == 0 || PrintFromPreview == 1;
            // The preview, and a PDF file, show each back right after its front; paper takes every
            // front first, then the same sheets again for the backs.
            if (!printing || !job.twoSided() || ProgramPrinter().outputFormat() == QPrinter::PdfFormat) {
                PrintOrPreview(cardPainter(job, passes, true, reported, this), printJob, this);
                continue;
            }
            // The front pass prints and leaves PrintConfirmed 0, so the second call prints as
            // well; the answer pass runs only if the fronts printed and the user confirmed.
            if (PrintOrPreview(cardPainter(job, {1}, false, reported, this), printJob, this) && confirmAnswerPass(this))
                PrintOrPreview(cardPainter(job, {2}, false, reported, this), printJob, this);
        }
    }
}

} // namespace qm
