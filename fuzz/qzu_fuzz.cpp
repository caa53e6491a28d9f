// libFuzzer target for the native rich-text reader (.qzu decks, cells on the clipboard): any bytes
// read or are refused with a reason, never crash; what reads is written, reads back as the same
// document and writes to the same bytes.

#include "fuzz/DeckChecks.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString problem = qm::fuzz::checkNativeDocument(bytes);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "qzu_fuzz: %s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
