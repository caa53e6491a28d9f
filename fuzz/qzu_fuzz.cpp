// libFuzzer target for the native rich-text reader (.qzu decks, cells on the clipboard): any bytes
// read or are refused with a reason, never crash; what reads is written, reads back as the same
// document and writes to the same bytes. An input of odd size is read first under limits a few
// kilobytes reach (the program's own need megabytes of tiny paragraphs), so that the refusal of a
// document making more pieces than its size allows is reached too, and a document read under them
// must hold no more paragraphs and items than they allow.

#include "fuzz/DeckChecks.h"
#include "kit/base/ContentLimits.h"
#include "kit/base/RichNativeError.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

/// What paragraphs, their items and cells cost, in every cell.
qint64 cost(const qm::kit::RichContent& content, const qm::kit::ContentLimits& limits)
{
    qint64 total = 0;
    for (const qm::kit::RichBlock& block : content.blocks) {
        total += limits.deckCost(1, block.inlines.size(), 0);
        if (block.kind == qm::kit::RichBlock::Kind::Table && block.table)
            for (int r = 0; r < block.table->rows; ++r)
                for (int c = 0; c < block.table->columns; ++c)
                    total += limits.deckCost(0, 0, 1) + cost(block.table->cell(r, c).content, limits);
    }
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (size % 2 == 1) {
        qm::kit::ContentLimits limits;
        limits.deckFixedBytes = 8192;
        qm::kit::ContentLimits::setForTests(limits);
        qm::kit::RichNativeError why;
        const auto doc = qm::kit::ReadRichNative(bytes, &why);
        qm::kit::ContentLimits::setForTests(qm::kit::ContentLimits{});
        if (doc && cost(doc->content, limits) > limits.deckBudget(bytes.size())) {
            std::fprintf(stderr, "qzu_fuzz: more pieces made than the size allows\n");
            std::abort();
        }
        if (!doc && why.kind == qm::kit::RichNativeError::Kind::TooMany && !why.detail.contains(QStringLiteral("more than")))
            std::abort();  // the refusal says what was too many
    }
    const QString problem = qm::fuzz::checkNativeDocument(bytes);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "qzu_fuzz: %s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
