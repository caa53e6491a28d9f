// libFuzzer target for the note of an interrupted structural edit: planted beside a deck in a
// folder that also holds another deck, the user's files and a link to a file outside, and opened
// as the program opens the deck, no note may change anything but the deck's own files, hang the
// open or end the program.

#include "fuzz/JournalChecks.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

/// The scene is made and opened again for every input: in memory where the system has a
/// memory file system, so the run is not bound by a disk.
QString sceneRoot()
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        if (QFileInfo(QStringLiteral("/dev/shm")).isDir())
            dir = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/qm-journal-fuzz-XXXXXX"));
        if (!dir || !dir->isValid())
            dir = std::make_unique<QTemporaryDir>();
    }
    return dir->filePath(QStringLiteral("scene"));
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
