#pragma once

// The search over the deck table's pairs that both the question window's Find and the editor's
// find window use: the first pair in a range whose searchable cells hold a text.

#include <QString>

namespace qm {

struct TDeckSearchOptions {
    bool matchCase = false;         // otherwise only the letters A to Z are folded
    bool wholeWords = false;        // only the first occurrence in a cell is examined
    bool includeCategories = false; // the two category cells are searched too
};

/// The options of the find window's settings (MatchCase, WholeWords, IncludeCategories).
TDeckSearchOptions DeckSearchOptionsFromSettings();

/// Characters that end a word for a whole-word match.
extern const QString WordSeparators;

/// Whether find occurs in text under the options; *matchPos receives the position of the first
/// occurrence (-1 when none).
bool TextMatches(const QString& text, const QString& find, const TDeckSearchOptions& options, int* matchPos = nullptr);

/// Whether pair p's searchable cells (question, hints, choices, answer, comments, accepted
/// answers; the categories with the option) hold find.
bool PairMatches(int p, const QString& find, const TDeckSearchOptions& options);

/// The first pair in from..to (ascending when forward, else descending) that holds find, or 0. An
/// empty range or an empty text gives 0; the range is clipped to the deck.
int FindStringInRange(const QString& find, int from, int to, bool forward, const TDeckSearchOptions& options);

} // namespace qm
