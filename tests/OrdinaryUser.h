#pragma once

// The superuser reads a file of mode 000 and writes into a folder without write permission, so a
// row about missing permissions proves nothing when the tests run as root, as CI runs them. Such a
// row runs once more in a child process of the same test executable, inside a user namespace where
// the child is an ordinary user (the files it makes are still its own), and it passes when the
// child's run of it passes.

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <unistd.h>

namespace qm::test {

enum class OrdinaryUserRun { NotNeeded, Passed, Failed, Unavailable };

/// Runs the current test function's current row in a child process as an ordinary user when this
/// process is root; what the child printed goes to output.
inline OrdinaryUserRun runRowAsOrdinaryUser(QString* output)
{
    if (::geteuid() != 0)
        return OrdinaryUserRun::NotNeeded;
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    const QString row = tag.isEmpty() ? function : function + QLatin1Char(':') + tag;
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Inside, uid 1000 is root outside: the child owns what this process made, without any of
    // root's rights over other owners' permission bits.
    child.start(QStringLiteral("unshare"), {QStringLiteral("--user"), QStringLiteral("--map-user=1000"),
                                            QStringLiteral("--map-group=1000"), QStringLiteral("--"),
                                            QCoreApplication::applicationFilePath(), row});
    if (!child.waitForStarted() || !child.waitForFinished(600000)) {
        *output = QStringLiteral("unshare could not be run: ") + child.errorString();
        return OrdinaryUserRun::Unavailable;
    }
    *output = QString::fromLocal8Bit(child.readAll());
    if (output->startsWith(QLatin1String("unshare:")))
        return OrdinaryUserRun::Unavailable; // no user namespaces here (a sandbox that forbids them)
    // Exactly this row, and it passed: a data tag the child did not know would run nothing.
    const QString passLine = QStringLiteral("::") + function + QLatin1Char('(') + tag + QLatin1Char(')');
    bool ran = false;
    for (const QString& line : output->split(QLatin1Char('\n')))
        ran = ran || (line.startsWith(QLatin1String("PASS")) && line.endsWith(passLine));
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && ran;
    return passed ? OrdinaryUserRun::Passed : OrdinaryUserRun::Failed;
}

} // namespace qm::test

/// At the top of a row about missing permissions: as root, the row is run by an ordinary user in
/// a child process instead, and this one ends with the child's verdict.
#define QM_RUN_ROW_AS_ORDINARY_USER()                                                                  \
    do {                                                                                               \
        QString childOutput_;                                                                          \
        switch (::qm::test::runRowAsOrdinaryUser(&childOutput_)) {                                     \
        case ::qm::test::OrdinaryUserRun::NotNeeded:                                                   \
            break;                                                                                     \
        case ::qm::test::OrdinaryUserRun::Passed:                                                      \
            return;                                                                                    \
        case ::qm::test::OrdinaryUserRun::Failed:                                                      \
            QFAIL(qPrintable(QStringLiteral("as an ordinary user:\n") + childOutput_));                \
        case ::qm::test::OrdinaryUserRun::Unavailable:                                                 \
            QSKIP(qPrintable(QStringLiteral("root cannot run this row as an ordinary user here: ") +  \
                             childOutput_));                                                           \
        }                                                                                              \
    } while (false)
