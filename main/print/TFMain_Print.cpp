#include "main/TFMain.h"

#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/PrintOptions.h"
#include "core/ProgramPrinter.h"
#include "core/WarningSlots.h"
#include "kit/base/Dialogs.h"
#include "kit/print/Printing.h"
#include "main/print/PrintRun.h"
#include "main/print/PrintTables.h"
#include "main/print/TFQMPrintTables.h"

#include <QPrinter>

namespace qm {

void TFMain::PrintPreviewWarning()
{
    ShowWarningSlot(wsPrintPreview,
                    QStringLiteral("This operation may take some time for larger, more complex files. Please be "
                                   "patient. The operation will begin when you click OK on this dialog."),
                    QStringLiteral("Generating Print Preview"));
}

void TFMain::PrinterSetup1Click()
{
    RunPrinterSetup(this);
}

void TFMain::PrintTablesClick()
{
    if (!DeckOpen)
        return;
    const PrintCommandRun run;
    if (!run.started())
        return;

    // The study state (mode, order, pair, pass states, choice order) is left alone: the rows are
    // computed from the range, and the sides are composed from the deck in stored order.
    PrintWindowsHidden windows(this);
    while (PrintConfirmed == 1) {
        // Each cycle a new dialog, which shows the choices of the last one.
        TFQMPrintTables dialog(this);
        if (dialog.ShowModal() != QDialog::Accepted) {
            PrintConfirmed = 0;
            break;
        }
        const TPrintOptions options = DecodePrintResult(PrintResult);
        ReadPrinterMetrics();
        windows.hide();
        const QList<int> rows = PrintPairOrder(options.range == prCurrentRange);
        if (rows.isEmpty()) {
            kit::Dialogs::show(QStringLiteral("There are no pairs in the current range to print."), this);
            continue;
        }
        PairTablePrint print;
        print.pairs = rows;
        print.style = qBound(0, options.style, int(psTableA));
        print.base = RVStyleQ;
        print.landscape = PrintOrient == 1;
        // Left and top from the dialog; right and bottom as the printer setup left them.
        const QMarginsF kept = ProgramPrinter().pageLayout().margins(QPageLayout::Millimeter);
        const double margin = TableMarginMm(options.tableMargin);
        print.marginsMm = QMarginsF(margin, margin, kept.right(), kept.bottom());
        // The single test sheet is page 1 only, in the preview as on paper.
        const kit::PrintJob job = options.range == prTestSheet ? DeckPrintJob(1, 1) : DeckPrintJob(0, 0);

        PreviewShowing = 1;
        // Each pass either prints (and ends the command) or shows the preview, which ends with
        // PreviewShowing 0 (back to the dialog) or PrintFromPreview 1 (print on the next pass).
        while (PreviewShowing == 1)
            PrintOrPreview([this, &print](QPrinter& target) { return PaintPairTable(target, print, this); }, job,
                           this);
    }
}

} // namespace qm
