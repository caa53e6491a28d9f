#pragma once

#include "kit/FileLimits.h"

namespace qm::kit {

/// How much a file of one kind may make once read. FileLimits bounds the bytes; what is built from
/// them (a list of lines, a tree of paragraphs and cells) costs far more than its bytes when the
/// pieces are tiny: a line of two bytes is a string of 50. A reader counts its pieces as it makes
/// them and refuses the file once they pass its kind's limit, so that what it builds stays within
/// about three times the file's size and 150 MB.
struct ContentLimits {
    /// Lines of a settings file (companion, statistics, program settings): its keys and one
    /// progress line a pair. A deck table of 28 columns holds at most some 170,000 rows within a
    /// rich deck's limits below; a line costs some 150 bytes with its key indexed.
    qint64 settingsLines = 250'000;
    /// Lines of a plain-text deck up to its 5000th pair: two lines a pair and whatever comments
    /// and blank lines a hand-written file holds between them, 200 a pair on average.
    qint64 plainDeckLines = 1'000'000;
    /// Paragraphs, text runs, table rows and cells of rich content: what they may cost beyond the
    /// file's own bytes is twice its size and this.
    qint64 richFixedBytes = 128 * FileLimits::MiB;
    /// What one piece costs in a deck (.qzu), whose cells become documents only when shown: the
    /// model's block, item and cell with their lists and a short text.
    qint64 deckPieceBytes = 256;
    /// What one piece costs in a document shown whole (an RTF file, a text file shown as one):
    /// the model's, and the laid-out text document's block with its layout.
    qint64 documentPieceBytes = 1024;

    /// The most pieces a deck of fileBytes may hold.
    qint64 deckPieces(qint64 fileBytes) const { return (2 * fileBytes + richFixedBytes) / deckPieceBytes; }
    /// The most pieces a document of fileBytes may hold.
    qint64 documentPieces(qint64 fileBytes) const { return (2 * fileBytes + richFixedBytes) / documentPieceBytes; }

    /// The limits in force: these defaults, or what a test set.
    static const ContentLimits& current();
    /// Tests: limits that small files pass; a default-made ContentLimits restores the defaults.
    static void setForTests(const ContentLimits& limits);
};

} // namespace qm::kit
