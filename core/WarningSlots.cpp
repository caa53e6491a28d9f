/*
 * Keeps each suppressible dialog's on/off flag as one character of WarningDlgEnable and runs the
 * show protocol through one stored presenter callback, so callers need no dialog code. Nothing is
 * shown until SetWarningPresenter has installed a presenter.
 */
#include "core/WarningSlots.h"

#include "core/Globals.h"

namespace qm {

namespace {

// A function-local static is built on first use, whatever order the globals are initialised in.
WarningPresenter& presenterSlot()
{
    static WarningPresenter presenter;
    return presenter;
}

} // namespace

QString WarningSlotCaption(int slot)
{
    switch (slot) {
    case wsNewFileType:
        return QStringLiteral("File Type Recommendation for New Files");
    case wsEditingQZS:
        return QStringLiteral("Editing .QZS Files");
    case wsPrintPreview:
        return QStringLiteral("Generating Print Preview");
    case wsGraphicsPaste:
        return QStringLiteral("Direct Graphics Pasting Into Q's and A's");
    case wsAutoMultiChoice:
        return QStringLiteral("Automatic Multiple Choice From Standard Pairs");
    case wsTableViewLoad:
        return QStringLiteral("Table View Load Times");
    default:
        return QString();
    }
}

bool WarningSlotEnabled(int slot)
{
    // Slot 3 reads character index 2, so with WarningDlgEnable "11" slot 3 counts as off.
    return slot >= 1 && slot <= WarningDlgEnable.size() && WarningDlgEnable.at(slot - 1) == QLatin1Char('1');
}

void SetWarningPresenter(WarningPresenter presenter)
{
    presenterSlot() = std::move(presenter);
}

bool ShowWarningSlot(int slot, const QString& text, const QString& caption)
{
    if (!WarningSlotEnabled(slot))
        return false;
    WarningDlgCaption = caption.isEmpty() ? WarningSlotCaption(slot) : caption;
    WarningDlgText = text;
    // Cleared before showing, so a tick left from an earlier dialog cannot disable this slot.
    WarningDlgDisable = false;
    // Without a presenter the caption and text are still set, but false is returned and the flag
    // is untouched.
    if (!presenterSlot())
        return false;
    presenterSlot()();
    if (WarningDlgDisable)
        WarningDlgEnable[slot - 1] = QLatin1Char('0');
    return true;
}

void ReenableAllWarningDialogs()
{
    WarningDlgEnable = QStringLiteral("1111111111");
}

} // namespace qm
