#pragma once

// The search over the deck table's pairs that both the question window's Find and the editor's
// find window use: the first pair in a range whose searchable cells hold a text.

#include <QString>

namespace qm {

struct TDeckSearchOptions {
    bool matchCase = false;         // otherwise only the letters A to Z are folded
    bool wholeWords = false;        // the occurrence has no letter or digit right before or after it
    bool includeCategories = false; // the two category cells are searched too
    bool skipProgramTexts = false;  // find and replace: texts the program put there are passed over
};

/// Whether a cell's text is the kind marker of a true/false or yes/no pair ("TrueFalse Pair",
/// "YesNo Pair" in the first choice cell): a mark of the pair's kind, never shown as a text, so
/// no search finds it.
bool IsPairKindMarker(int column, const QString& text);

/// Whether a cell's text is one the program wrote in the user's place: a kind marker, the
/// "Dummy Answer" a save puts into an empty first choice or accepted answer, or a question or
/// answer of the dummy pairs a new deck starts with (the texts the editor selects whole on
/// entering them). Find and replace never changes such a text.
bool IsProgramText(int column, const QString& text);

/// The options of the find window's settings (MatchCase, WholeWords, IncludeCategories).
TDeckSearchOptions DeckSearchOptionsFromSettings();

/// Whether c ends a word for a whole-word match: anything but a letter or a digit (line breaks,
/// hyphens and colons included).
bool IsWordSeparator(QChar c);

/// The position of the first occurrence of find in text at or after from under the options, or
/// -1. Every occurrence is tried, so a whole word later in the text is found after a part of a
/// word. This one matcher decides both whether a pair matches and what the find window selects.
int FindInText(const QString& text, const QString& find, const TDeckSearchOptions& options, int from = 0);

/// Whether find occurs in text under the options; *matchPos receives the position of the first
/// occurrence (-1 when none).
bool TextMatches(const QString& text, const QString& find, const TDeckSearchOptions& options, int* matchPos = nullptr);

/// Whether pair p's searchable cells (question, hints, choices, answer, comments, accepted
/// answers; the categories with the option) hold find; *matchPos receives the position in the
/// first cell that does (-1 when none).
bool PairMatches(int p, const QString& find, const TDeckSearchOptions& options, int* matchPos = nullptr);

/// The first pair in from..to (ascending when forward, else descending) that holds find, or 0. An
/// empty range or an empty text gives 0; the range is clipped to the deck. Once the program is
/// ending (kit::Ending) the search stops and gives 0.
int FindStringInRange(const QString& find, int from, int to, bool forward, const TDeckSearchOptions& options);

} // namespace qm
