// Save As and Backup of a large deck, run by hand (bench/copy_trials.py drives it): one copy per
// process, so that the driver can time it against `cp -r` of the same files and kill it (SIGKILL,
// SIGTERM) at any moment, then run the open's recovery and check that the copy is whole or not
// there.
//
//   copy_trials backup DECK PAIRS          back the deck up; exit 0 done, 3 stopped, 1 failed
//   copy_trials saveas DECK TARGET PAIRS   copy the deck's set to TARGET
//   copy_trials open DECK                  what an open of DECK does first: finish or remove what
//                                          copies cut short left

#include "core/DeckFileSet.h"
#include "core/DeckFiles.h"
#include "core/DeckSetCopy.h"
#include "kit/base/EndSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace qm;

int main(int argc, char** argv)
{
    kit::EndSignals::install();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString mode = args[1];
    const QString deck = args[2];
    QElapsedTimer timer;
    timer.start();
    QString error;
    SetCopyEnd end = SetCopyEnd::Failed;
    if (mode == QLatin1String("backup") && args.size() == 4) {
        end = BackupDeckFiles(deck, deck.endsWith(QLatin1String("qzu"), Qt::CaseInsensitive), args[3].toInt(), &error);
    } else if (mode == QLatin1String("saveas") && args.size() == 5) {
        end = CopyDeckSetAs(deck, args[3], CompanionPathFor(deck), args[4].toInt(), false, {}, &error);
    } else if (mode == QLatin1String("open")) {
        FinishUnfinishedCopies(deck);
        std::printf("open %.3f s\n", timer.nsecsElapsed() / 1e9);
        return 0;
    } else {
        return 2;
    }
    std::printf("%s %.3f s %s\n", qPrintable(mode), timer.nsecsElapsed() / 1e9, qPrintable(error));
    return end == SetCopyEnd::Done ? 0 : end == SetCopyEnd::Stopped ? 3 : 1;
}
