#pragma once

// What the print commands share: the pairs a print covers, the hiding of the program's windows
// while a print is built, and printing or previewing a built job.

#include "kit/print/Printing.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace qm {

/// The pairs of a print, in pair order: every pair for the whole deck; for the current range the
/// pairs the study selection draws from in a numerical pass (in the range and enabled, or
/// disabled too with IncludeDisabled). Computed from the range itself, never by running the
/// selection: no pair is asked and no pass state changes. Empty when no deck is open.
QList<int> PrintPairOrder(bool currentRange);

/// One print command at a time, whichever it is (they share the program's printer and the print
/// state): a second one started while the first runs, say from the preview's owner, does nothing.
/// The print state starts confirmed, and is cleared however the command ends.
class PrintCommandRun {
public:
    PrintCommandRun();
    ~PrintCommandRun();
    PrintCommandRun(const PrintCommandRun&) = delete;
    PrintCommandRun& operator=(const PrintCommandRun&) = delete;
    /// False when another print command is running: this one must end at once.
    bool started() const { return m_started; }

private:
    bool m_started;
};

/// The main window and the study windows hidden while a print is built and shown, with
/// JumpInProgress held so that hiding and showing them records nothing and selects no pair.
/// Whatever way the command ends (errors included), the destructor shows again what was up and
/// gives JumpInProgress back its value.
class PrintWindowsHidden {
public:
    explicit PrintWindowsHidden(QWidget* mainWindow);
    ~PrintWindowsHidden();
    PrintWindowsHidden(const PrintWindowsHidden&) = delete;
    PrintWindowsHidden& operator=(const PrintWindowsHidden&) = delete;
    /// Hides the windows (once; again after restore()).
    void hide();
    /// Shows again what hide() hid.
    void restore();

private:
    QPointer<QWidget> m_main;
    bool m_jumpBefore = false;
    bool m_hidden = false;
    bool m_mainWasUp = false;
    bool m_questionWasUp = false;
    bool m_answerWasUp = false;
};

/// One built job, printed or previewed as the print state says: printed when the dialog was
/// closed with OK (PrintConfirmed 0) or the preview's print button was used (PrintFromPreview 1),
/// then PrintConfirmed, PrintFromPreview and PreviewShowing are all 0; otherwise shown in the
/// preview window, after which either PreviewShowing is 0 (closed) or PrintFromPreview is 1.
/// A print that fails is reported. Returns false when a print failed.
bool PrintOrPreview(const kit::Printing::Painter& painter, const kit::PrintJob& job, QWidget* parent);

/// The printer setup: Qt's printer dialog and page-setup dialog on the program's printer; what
/// the user confirms is kept in the program settings for every later print. The page orientation
/// shown there is the one tables print in (orientation, 0 portrait or 1 landscape, when given: the
/// table dialog's present choice; else PrintOrient), and the one confirmed there becomes
/// PrintOrient, so that the table dialog shows what the user chose last, wherever he chose it.
/// True when the user confirmed.
bool RunPrinterSetup(QWidget* parent, std::optional<int> orientation = std::nullopt);

/// The job title and the PDF file name offered for the open deck.
kit::PrintJob DeckPrintJob(int fromPage, int toPage);

} // namespace qm
