#pragma once

#include <QObject>

class QSocketNotifier;

namespace qm::kit {

/// The signals that ask a program to end: SIGTERM (a logout or shutdown), SIGHUP (the terminal or
/// session went away) and SIGINT (Ctrl+C). Left to the system they end the program on the spot
/// and everything held in memory is lost; caught here, each one only writes its number into a
/// socket pair (all a signal handler may safely do), and the event loop turns that into
/// `requested`, where the program can close the way a close does.
class EndSignals : public QObject {
    Q_OBJECT
public:
    /// Catches the three signals from now on. Needs no application object, so it can run first
    /// thing; a signal that comes before an EndSignals object watches waits in the socket pair.
    /// A signal the program was started with ignored (SIGHUP under nohup) is left ignored.
    /// False when the socket pair or a handler could not be set up (the signals then keep their
    /// old effect).
    static bool install();
    /// The first signal caught, 0 while none came; readable at any time, also outside the loop.
    static int received();
    /// Tests: forget the signal caught, as if none had come.
    static void forgetReceived();

    /// Watches the socket pair in the event loop of the calling thread (install first).
    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;

signals:
    /// Once, for the first signal; later ones are read and dropped, so a second signal while the
    /// program is saving changes nothing.
    void requested(int signalNumber);

private:
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
    bool m_emitted = false;
};

} // namespace qm::kit
