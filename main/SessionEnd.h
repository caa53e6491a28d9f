#pragma once

#include "kit/base/EndSignals.h"

#include <QObject>

class QSessionManager;

namespace qm {

/// How the program ends when it is told to end rather than closed by the user: SIGTERM (a logout
/// or shutdown), SIGHUP, SIGINT. Nobody may be there to answer, so the program is ending
/// (kit::Ending) from then on: every dialog is answered at once, no program is started, long jobs
/// stop, every running event loop ends (the open dialogs', a wait for a sound or a program, and
/// the program's own), and the entry routine then closes from the top of the stack, where no
/// half-done command lies below: the editor's pair into the deck, the deck's edits, the progress,
/// the options and the settings, as a close saves them.
/// A session manager's request to save (commitDataRequest) is a checkpoint, not an end: the same
/// things are saved in place and the program runs on; the end of a logout comes with its signal.
/// When the display goes away, Qt's X11 platform ends the program itself (it reports "The X11
/// connection broke" and exits); the same close runs in that report, just before Qt's exit,
/// unless a deck is loading, and lets no event run on the way (each would end it at once).
class SessionEnd : public QObject {
    Q_OBJECT
public:
    /// Watches the end signals (kit::EndSignals::install must have run) and the session manager.
    explicit SessionEnd(QObject* parent = nullptr);
    ~SessionEnd() override;

    /// An end without questions was asked for: the entry routine calls finish instead of running
    /// (or after leaving) its event loop.
    bool requested() const { return m_requested; }
    /// Asks for the end without questions (what a signal does).
    void request();
    /// Closes the main window's deck and writes the settings, asking nothing. The exit code: 0
    /// when everything was saved, 1 when a write failed (its message went to stderr).
    int finish();
    /// The display went away and Qt is about to end the program: close now, asking nothing.
    void displayLost();
    /// Saves what a close saves without closing anything or asking (TFMain::SaveInPlace); false
    /// when something could not be saved (its message went to stderr).
    bool checkpoint();

signals:
    /// The end was asked for; the event loops are being left.
    void endRequested();

private:
    void commitData(QSessionManager& manager);

    kit::EndSignals m_signals;
    bool m_requested = false;
    bool m_finishing = false;
};

} // namespace qm
