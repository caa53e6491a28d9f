// libFuzzer target for the note of an interrupted structural edit: planted beside a deck in a
// folder that also holds another deck, the user's files and a link to a file outside, and opened
// as the program opens the deck, no note may change anything but the deck's own files, hang the
// open or end the program.

#include "fuzz/JournalChecks.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

/// The scene is made and opened again for every input, in the run's own scratch folder (TMPDIR,
/// which scripts/fuzz puts in memory) like every other target's.
QString sceneRoot()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("scene"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "journal_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString problem = qm::fuzz::checkJournal(bytes, sceneRoot());
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "journal_fuzz: %s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
