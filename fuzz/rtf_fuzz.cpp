// libFuzzer target for the RTF reader: any bytes must give a document or an error, never a crash,
// a hang or runaway memory. Whatever is read is written back and read again, so the writer sees
// every kind of document the reader can make.

#include <QByteArray>

#include "kit/RtfReader.h"
#include "kit/RtfWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto doc = qm::kit::ReadRtf(bytes, &error);
    if (!doc) {
        if (error.isEmpty())
            std::abort();  // a refusal must say why
        return 0;
    }
    const QByteArray written = qm::kit::WriteRtf(*doc);
    const auto again = qm::kit::ReadRtf(written, &error);
    if (!again)
        std::abort();  // our own output must always read
    if (again->plainText() != doc->plainText() && !doc->plainText().contains(u'\t'))
        std::abort();  // text survives a round trip (nested tables flatten into tabs)
    return 0;
}
