// libFuzzer target for the RTF reader: any bytes must give a document or an error, never a crash,
// a hang or runaway memory. Whatever is read is written back and read again, so the writer sees
// every kind of document the reader can make. An input of odd size is read under limits a few
// kilobytes reach (the program's own need megabytes of tiny paragraphs), so that the refusal of a
// document making more pieces than its size allows is reached too, and a document read under them
// must hold no more paragraphs than they allow.

#include <QByteArray>

#include "kit/ContentLimits.h"
#include "kit/RtfReader.h"
#include "kit/RtfWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

qsizetype paragraphs(const qm::kit::RichContent& content)
{
    qsizetype count = 0;
    for (const qm::kit::RichBlock& block : content.blocks) {
        if (block.kind != qm::kit::RichBlock::Kind::Table) {
            ++count;
        } else if (block.table) {
            for (int r = 0; r < block.table->rows; ++r)
                for (int c = 0; c < block.table->columns; ++c)
                    count += paragraphs(block.table->cell(r, c).content);
        }
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    qm::kit::ContentLimits limits;
    const bool reachable = size % 2 == 1;
    if (reachable)
        limits.richFixedBytes = 8192;
    qm::kit::ContentLimits::setForTests(limits);
    const auto doc = qm::kit::ReadRtf(bytes, &error);
    qm::kit::ContentLimits::setForTests(qm::kit::ContentLimits{});
    if (!doc) {
        if (error.isEmpty())
            std::abort();  // a refusal must say why
        return 0;
    }
    if (reachable && paragraphs(doc->content) > limits.documentPieces(bytes.size()))
        std::abort();  // more made than the document's size allows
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
