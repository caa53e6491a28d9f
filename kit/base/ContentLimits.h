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
    /// file, spent at what a piece was measured to cost. For a deck: 150 MB less the 20 MB a
    /// process that opens a one-pair deck peaks at (bench/proportion_memory).
    qint64 deckFixedBytes = 130'000'000;
    /// For a document: 150 MB less the 27 MB a process that shows a one-line RTF document peaks at.
    qint64 documentFixedBytes = 123'000'000;
    /// What each kind of piece of a deck (.qzu) costs, charged against the deck's budget below.
    /// Measured as the peak memory of a process that opens a deck alone, less the one-pair deck's,
    /// over the pieces, the file's share of bytes with them (bench/proportion_memory): 2 M empty
    /// paragraphs 51 bytes a paragraph; a deck table of empty cells (15 MB) 125 a cell; 2 M
    /// one-letter items in one paragraph (20 MB) 138 an item (its list grows in place, see
    /// RichDocument.h). An item's text costs twice its bytes more, which the budget's two bytes
    /// for every byte of the file pays for. Tiny pieces are charged a little more than they cost,
    /// so every shape stays within three times its size and 150 MB at the limit (peaks when
    /// refused: 2 M one-letter items 176 MB of 210 promised, 4 M tiny paragraphs 209 of 222, 4.5 M
    /// empty cells 143 of 196; 2 M empty paragraphs, 6 MB, open at 122 of 168), while an ordinary
    /// deck, whose pieces are mostly items of some words, is not charged the costliest piece for
    /// every paragraph and cell: the 5000-pair deck of 24 noted paragraphs (19 MB, 1.1 M pieces,
    /// 192 MB read, 207 MB promised) is charged 149 MB of its 168, the one of 12 noted sentences
    /// (10 MB, 740,000 pieces) 102 MB of 150.
    qint64 deckParagraphBytes = 64;
    qint64 deckItemBytes = 160;   // also each text and paragraph style
    qint64 deckCellBytes = 128;
    /// What one piece of a document shown whole (an RTF file, a text file shown as one) costs, laid
    /// out as the window shows it, measured alike (an empty cell counts twice, as the cell and the
    /// paragraph that ends it): 64-cell rows of empty cells 425 bytes a piece, one-letter
    /// paragraphs 423, a word processor's 12,000 x 5 table (14 MB) 431; prose paragraphs 697 with
    /// their text, whose bytes pay for most of it. A 300-page report exported as a 12,000 x 5
    /// table (9.5 MB, 192,000 pieces) opens with 283,000 allowed.
    qint64 documentPieceBytes = 512;

    /// What the pieces of a deck of fileBytes may cost at most: twice its size and the fixed bytes.
    qint64 deckBudget(qint64 fileBytes) const { return 2 * fileBytes + deckFixedBytes; }
    /// What a deck's pieces cost, each kind at its own price; styles are charged as items.
    qint64 deckCost(qint64 paragraphs, qint64 items, qint64 cells) const
    {
        return paragraphs * deckParagraphBytes + items * deckItemBytes + cells * deckCellBytes;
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
