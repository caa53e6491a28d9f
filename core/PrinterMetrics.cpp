// Kept apart from the other general routines so that what needs only the store (the developer
// tools among them) does not link Qt's printing support.

#include "core/GeneralRoutines.h"

#include <QPrinter>

namespace qm {

void ReadPrinterMetrics()
{
    // A fresh QPrinter stands on the default printer with its default settings; without any
    // printer it is a PDF printer on the default page, whose metrics are just as usable.
    QPrinter printer(QPrinter::HighResolution);
    int dpiX = printer.logicalDpiX();
    int dpiY = printer.logicalDpiY();
    if (dpiX <= 0)
        dpiX = printer.resolution() > 0 ? printer.resolution() : 600;
    if (dpiY <= 0)
        dpiY = dpiX;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    PrinterDpiX = dpiX;
    PrinterDpiY = dpiY;
    PrinterPageWidth = qRound(paper.width());
    PrinterPageHeight = qRound(paper.height());
    PrinterOffsetX = qMax(0, qRound(page.left() - paper.left()));
    PrinterOffsetY = qMax(0, qRound(page.top() - paper.top()));
    if (PrinterPageWidth <= 0 || PrinterPageHeight <= 0) {
        // Letter at the printer's resolution, so that no caller divides by zero.
        PrinterPageWidth = qRound(8.5 * dpiX);
        PrinterPageHeight = 11 * dpiY;
    }
    PageWidthInches = double(PrinterPageWidth) / dpiX;
    PageHeightInches = double(PrinterPageHeight) / dpiY;
    PageOffsetXInches = double(PrinterOffsetX) / dpiX;
    PageOffsetYInches = double(PrinterOffsetY) / dpiY;
}

} // namespace qm
