#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace qm::kit {

/// The program's one way to reach other programs: open a web or mail address with the desktop,
/// run a program and wait for its end, start a program without waiting. A program is always
/// started as a path plus an argument list, never through a shell command line, so nothing in a
/// deck or a setting can inject a command. Once the program is ending (kit::Ending) nothing is
/// opened or started: every call fails at once.
class Shell {
public:
    /// What the program asked for; what a test runner sees.
    struct Request {
        enum class Kind { OpenUrl, OpenFile, RunAndWait, StartDetached };
        Kind kind = Kind::RunAndWait;
        QString program;     // the address for OpenUrl, the file for OpenFile
        QStringList arguments;
        QString workingFolder;
    };
    /// Answers a request in place of the system: the exit code for RunAndWait (-1: could not
    /// start), else 0 for success and -1 for failure.
    using Runner = std::function<int(const Request&)>;

    /// Opens an http, https or mailto address with the desktop; any other address (a file, a
    /// program, an unknown scheme) is refused and gives false.
    static bool openUrl(const QString& url);
    /// Hands an existing file to the desktop, which opens it with the program it has for the
    /// file's type; a link is followed to the file it ends at, which is what the desktop gets.
    /// False when the file does not exist or the desktop cannot open it. Callers ask the user
    /// first: the desktop may run what it is given (a desktop entry, a script).
    static bool openFile(const QString& path);
    /// Whether openUrl would accept the address.
    static bool isOpenableUrl(const QString& url);
    /// Starts program with arguments and waits for its end. The windows stay painted while it runs,
    /// but they take no input. Returns the exit code, or -1 when the program cannot be started or
    /// does not end normally (killed by a signal).
    static int runAndWait(const QString& program, const QStringList& arguments);
    /// Starts program with arguments and returns at once; false when it cannot be started.
    static bool startDetached(const QString& program, const QStringList& arguments,
                              const QString& workingFolder = QString());

    /// Tests: every request goes to runner instead of the system (an empty function restores the
    /// system). Addresses openUrl refuses never reach the runner.
    static void setRunnerForTests(Runner runner);
};

} // namespace qm::kit
