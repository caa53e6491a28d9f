// Kept apart from the other general routines so that what needs only the store (the developer
// tools among them) does not link Qt's printing support.

#include "core/GeneralRoutines.h"
#include "core/ProgramPrinter.h"
#include "core/Settings.h"
#include "kit/print/Printing.h"

#include <QPrinter>

namespace qm {

QPrinter& ProgramPrinter()
{
    // Installed on every call: tests point the settings file elsewhere between cases, and the
    // store reads through the settings cache, which follows.
    kit::Printing::setStore({[](const QString& key) { return ReadSettingString(key); },
                             [](const QString& key, const QString& value) { WriteSettingString(key, value); }});
    return kit::Printing::printer();
}

void ReadPrinterMetrics()
{
    // The kept settings first, as the printer setup left them: a print command then sets its own
    // orientation and margins on top.
    ProgramPrinter();
    kit::Printing::reloadSettings();
    const kit::PageMetrics m = kit::Printing::metrics();
    PrinterDpiX = m.dpiX;
    PrinterDpiY = m.dpiY;
    PrinterPageWidth = m.pageWidth;
    PrinterPageHeight = m.pageHeight;
    PrinterOffsetX = m.offsetX;
    PrinterOffsetY = m.offsetY;
    PageWidthInches = m.widthInches;
    PageHeightInches = m.heightInches;
    PageOffsetXInches = m.offsetXInches;
    PageOffsetYInches = m.offsetYInches;
}

} // namespace qm
