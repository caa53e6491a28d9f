// libFuzzer target for the plain-text deck format (.qzs): any bytes load or are refused, never
// crash; what loads is saved, loads again with every cell alike and saves to the same bytes.

#include "fuzz/DeckChecks.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "qzs_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString problem = qm::fuzz::checkPlainSource(bytes, dir.filePath(QStringLiteral("run")));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "qzs_fuzz: %s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
