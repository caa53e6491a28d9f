/*
 * Builds the print preview dialog, setting its object name and window title.
 */
#include "main/TFPrintPreview.h"

namespace qm {

TFPrintPreview::TFPrintPreview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFPrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
}

} // namespace qm
