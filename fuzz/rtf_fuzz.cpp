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
    // The text survives a round trip, except where two tables touch: RTF has no mark between
    // them, so they read back as one.
    bool tablesTouch = false;
    const auto& blocks = doc->content.blocks;
    for (qsizetype i = 1; i < blocks.size(); ++i)
        if (blocks[i].kind == qm::kit::RichBlock::Kind::Table && blocks[i - 1].kind == qm::kit::RichBlock::Kind::Table)
            tablesTouch = true;
    if (!tablesTouch && again->plainText() != doc->plainText())
        std::abort();
    return 0;
}
