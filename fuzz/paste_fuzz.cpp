// libFuzzer target for HTML pasted into a rich editing box (a web page, a word processor): nothing
// the HTML names is read from disk or the network, what the box then holds reads back through the
// native format unchanged, and it stays in proportion to what was pasted (fuzz/PasteChecks.h).

#include "fuzz/PasteChecks.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // A rich editing box is a widget. The application lives until the process ends: destroyed at
    // exit, it leaves Qt's font faces unreachable, and the leak check would report them.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString problem = qm::fuzz::checkPastedHtml(bytes, dir.filePath(QStringLiteral("run")));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "paste_fuzz: %s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
