#pragma once

#include <QEventLoop>

namespace qm::kit {

/// The program is ending unattended: it was told to end (a logout, a shutdown, a signal) or its
/// display went away. From then on nobody is there, and the close that saves must run to its end
/// without anything coming in between:
/// - the dialogs answer at once (Dialogs' unattended mode);
/// - letEventsRun lets nothing run: when the display has gone, Qt's X11 platform ends the program
///   (exit(1)) from its event handling, and a close that let events run would die half done;
/// - long jobs hear "cancel" (Progress) and stop, and no program is started (Shell).
class Ending {
public:
    /// From now on the program is ending; it stays so.
    static void begin();
    /// Begun, or an end signal has come (kit::EndSignals::received), which the event loop may not
    /// have turned into a request yet: a job busy without events learns of it here.
    static bool active();
    /// Tests: as if the program were not ending (Dialogs' unattended mode too).
    static void resetForTests();

    /// Lets pending events run, as a long step does so that its windows paint and a click on
    /// Cancel arrives; nothing at all once the program is ending. Every "let events run" of the
    /// program goes through here, none calls processEvents itself.
    static void letEventsRun(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
};

} // namespace qm::kit
