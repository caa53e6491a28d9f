#include "kit/base/Shell.h"

#include "kit/base/Ending.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <cstdio>

namespace qm::kit {

namespace {

Shell::Runner& runnerSlot()
{
    static Shell::Runner runner;
    return runner;
}

/// A program ending unattended starts nothing: nobody is there to use what it would start, and
/// the close must not wait for it.
bool refusedWhileEnding(const QString& what)
{
    if (!Ending::active())
        return false;
    std::fprintf(stderr, "not started while the program ends: %s\n", qPrintable(what));
    return true;
}

} // namespace

void Shell::setRunnerForTests(Runner runner)
{
    runnerSlot() = std::move(runner);
}

bool Shell::isOpenableUrl(const QString& url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme().toLower();
    // A new mail needs a recipient or at least a subject or body ("Tell a Friend" leaves the
    // recipient to the user).
    if (scheme == QLatin1String("mailto"))
        return !parsed.path().isEmpty() || !parsed.query().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !parsed.host().isEmpty();
}

bool Shell::openUrl(const QString& url)
{
    if (!isOpenableUrl(url) || refusedWhileEnding(url))
        return false;
    if (runnerSlot()) {
        Request request;
        request.kind = Request::Kind::OpenUrl;
        request.program = url.trimmed();
        return runnerSlot()(request) == 0;
    }
    return QDesktopServices::openUrl(QUrl(url.trimmed(), QUrl::StrictMode));
}

bool Shell::openFile(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile() || refusedWhileEnding(path))
        return false;
    // The desktop gets the file a link ends at: it then picks the opener by the name and content
    // the caller asked the user about, not by the link's name.
    const QString absolute = QFileInfo(path).canonicalFilePath();
    if (runnerSlot()) {
        Request request;
        request.kind = Request::Kind::OpenFile;
        request.program = absolute;
        return runnerSlot()(request) == 0;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(absolute));
}

int Shell::runAndWait(const QString& program, const QStringList& arguments)
{
    if (refusedWhileEnding(program))
        return -1;
    if (runnerSlot()) {
        Request request;
        request.kind = Request::Kind::RunAndWait;
        request.program = program;
        request.arguments = arguments;
        return runnerSlot()(request);
    }
    if (program.isEmpty())
        return -1;
    QProcess process;
    // The started program writes where we write and reads nothing of ours; a pipe nobody reads
    // could fill up and stall it.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return -1;
    if (process.state() != QProcess::NotRunning) {
        if (QCoreApplication::instance()) {
            // One guarded wait: the windows keep painting and timers run, but no click or key
            // reaches the program until the started one ends.
            QEventLoop loop;
            QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
            QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop, &process] {
                if (process.state() == QProcess::NotRunning)
                    loop.quit();
            });
            if (process.state() != QProcess::NotRunning)
                loop.exec(QEventLoop::ExcludeUserInputEvents);
        } else {
            process.waitForFinished(-1);
        }
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

bool Shell::startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    if (refusedWhileEnding(program))
        return false;
    if (runnerSlot()) {
        Request request;
        request.kind = Request::Kind::StartDetached;
        request.program = program;
        request.arguments = arguments;
        request.workingFolder = workingFolder;
        return runnerSlot()(request) == 0;
    }
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments, workingFolder);
}

} // namespace qm::kit
