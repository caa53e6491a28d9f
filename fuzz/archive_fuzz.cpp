// libFuzzer target for opening compiled study and test archives: any bytes are listed, unpacked
// (when their members claim at most a few megabytes) or refused with a message; never a crash,
// never a file outside the work folder, never more written than the members claim.

#include "fuzz/StoreChecks.h"

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString problem = qm::fuzz::checkArchive(bytes, dir.filePath(QStringLiteral("run")));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "archive_fuzz: %s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
