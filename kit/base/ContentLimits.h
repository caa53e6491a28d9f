#pragma once

#include "kit/base/FileLimits.h"

namespace qm::kit {

/// How much a file of one kind may make once read. FileLimits bounds the bytes; what is built from
/// them (a list of lines, a tree of paragraphs and cells) costs far more than its bytes when the
/// pieces are tiny: a line of two bytes is a string of 50. A reader counts its pieces as it makes
/// them and refuses the file once they pass its kind's limit, so that what it builds stays within
/// three times the file's size and 150 MB. The costs below are measured, not guessed: run
/// bench/proportion_memory after a change to what a reader builds, and set them from its table.
struct ContentLimits {
    /// Lines of a settings file (companion, statistics, program settings): its keys and one
    /// progress line a pair. A deck table of 28 columns holds at most some 170,000 rows within a
    /// rich deck's limits below; a line costs some 150 bytes with its key indexed.
    qint64 settingsLines = 250'000;
    /// Lines of a plain-text deck up to its 5000th pair: two lines a pair and whatever comments
    /// and blank lines a hand-written file holds between them, 200 a pair on average.
    qint64 plainDeckLines = 1'000'000;
    /// Rich content (a deck, an RTF document) may make as many paragraphs, items and table cells
    /// as the memory the program promises pays for: three times the file's size and 150 MB, less
    /// the file's own bytes (held while it is read) and what the program holds before it reads a
    /// file, spent at what one piece was measured to cost. For a deck: 150 MB less the 20 MB a
    /// process that opens a one-pair deck peaks at (bench/proportion_memory).
    qint64 deckFixedBytes = 130'000'000;
    /// For a document: 150 MB less the 27 MB a process that shows a one-line RTF document peaks at.
    qint64 documentFixedBytes = 123'000'000;
    /// What one piece of a deck (.qzu) costs, its share of the file's bytes with it: peak memory of
    /// a process that opens the deck alone, less the one-pair deck's, over the pieces
    /// (bench/proportion_memory). Measured: 5000 pairs of 12 noted sentences (10.2 MB) 176 bytes
    /// a piece; of 24 noted paragraphs (19 MB) 156; of 12 (9.7 MB) 152; one sentence a cell 150;
    /// 2 M one-letter items in one paragraph (20 MB) 138 (its list grows in place, see
    /// RichDocument.h: copied, it peaked at 214 MB when refused); a deck table of empty cells
    /// (15 MB) 125; 2 M empty paragraphs 51. The costliest with some room: every shape stays
    /// within three times its size and 150 MB at the count, and the 5000-pair deck of 12 noted
    /// sentences (740,000 pieces, 151 MB read) opens with 752,000 allowed. One figure for every
    /// kind of piece is the worst case: the deck of 24 noted paragraphs (1.1 M pieces, 192 MB read,
    /// 207 MB promised) is refused.
    qint64 deckPieceBytes = 200;
    /// What one piece of a document shown whole (an RTF file, a text file shown as one) costs, laid
    /// out as the window shows it, measured alike (an empty cell counts twice, as the cell and the
    /// paragraph that ends it): 64-cell rows of empty cells 425 bytes a piece, one-letter
    /// paragraphs 423, a word processor's 12,000 x 5 table (14 MB) 431; prose paragraphs 697 with
    /// their text, whose bytes pay for most of it. A 300-page report exported as a 12,000 x 5
    /// table (9.5 MB, 192,000 pieces) opens with 283,000 allowed.
    qint64 documentPieceBytes = 512;

    /// The most pieces a deck of fileBytes may hold.
    qint64 deckPieces(qint64 fileBytes) const
    {
        return (2 * fileBytes + deckFixedBytes) / deckPieceBytes;
    }
    /// The most pieces a document of fileBytes may hold.
    qint64 documentPieces(qint64 fileBytes) const
    {
        return (2 * fileBytes + documentFixedBytes) / documentPieceBytes;
    }

    /// The limits in force: these defaults, or what a test set.
    static const ContentLimits& current();
    /// Tests: limits that small files pass; a default-made ContentLimits restores the defaults.
    static void setForTests(const ContentLimits& limits);
};

} // namespace qm::kit
