// libFuzzer target for the companion file reader: progress lines and options of any bytes must read
// within their rules, never crash, and options the program writes must read back unchanged. The
// same bytes then sit beside a five-pair deck that is opened through the deck load.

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
    const QString problem = qm::fuzz::checkCompanion(bytes, dir.filePath(QStringLiteral("run")));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "companion_fuzz: %s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
