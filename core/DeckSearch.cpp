/*
 * Finds deck pairs whose cells hold a search text. FindInText is the one matcher: unless case
 * matters it folds only A to Z, and with whole words it tries each occurrence until one has a
 * separator on both sides. PairMatches runs it over one pair's searchable cells, passing over kind
 * markers or all program texts. FindStringInRange walks the pairs either way, clipped to the deck.
 */
#include "core/DeckSearch.h"

#include "core/DeckDocument.h"
#include "core/DeckFileSet.h"
#include "core/DeckTable.h"
#include "core/Globals.h"
#include "kit/base/Ending.h"

namespace qm {

namespace {

/// Lower-cases the letters A to Z only: other letters keep their case, as the find rules say.
QString foldAtoZ(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return out;
}

bool searchable(int column, bool includeCategories)
{
    switch (column) {
    case colQPicture:
    case colQMedia:
    case colFillInKind:
    case colAPicture:
    case colAMedia:
    case colAnswerCode:
        return false;
    case colQCategory:
    case colACategory:
        return includeCategories;
    default:
        return true;
    }
}

QString cellText(const kit::RichContent& content)
{
    QString text = content.plainText();
    // Each line break is counted as two characters in match positions: "a\nb" becomes "a\r\nb",
    // where 'b' is at 3.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

} // namespace

TDeckSearchOptions DeckSearchOptionsFromSettings()
{
    // A setting is on only when it equals exactly 1; skipProgramTexts keeps its default false.
    return {MatchCase == 1, WholeWords == 1, IncludeCategories == 1};
}

bool IsPairKindMarker(int column, const QString& text)
{
    return column == colChoice1 && (text == QLatin1String("TrueFalse Pair") || text == QLatin1String("YesNo Pair"));
}

bool IsProgramText(int column, const QString& text)
{
    switch (column) {
    case colChoice1:
        return IsPairKindMarker(column, text) || text == QLatin1String("Dummy Answer");
    case colFillIn1:
        return text == QLatin1String("Dummy Answer");
    case colQuestion:
        return IsNewDeckText(true, text);
    case colAnswer:
        return IsNewDeckText(false, text);
    default:
        return false;
    }
}

bool IsWordSeparator(QChar c)
{
    return !c.isLetterOrNumber();
}

int FindInText(const QString& text, const QString& find, const TDeckSearchOptions& options, int from)
{
    // An empty find gives no match rather than a match at every position.
    if (find.isEmpty() || from < 0)
        return -1;
    const QString haystack = options.matchCase ? text : foldAtoZ(text);
    const QString needle = options.matchCase ? find : foldAtoZ(find);
    // The search resumes one past the last hit, not past its end. For "cat" in "concat cat" with
    // whole words, the hit at 3 fails because 'n' comes before it, and the hit at 7 is returned.
    for (qsizetype at = haystack.indexOf(needle, from); at >= 0; at = haystack.indexOf(needle, at + 1)) {
        if (!options.wholeWords)
            return static_cast<int>(at);
        const qsizetype end = at + needle.size();
        const bool startOk = at == 0 || IsWordSeparator(haystack[at - 1]);
        const bool endOk = end >= haystack.size() || IsWordSeparator(haystack[end]);
        if (startOk && endOk)
            return static_cast<int>(at);
    }
    return -1;
}

bool TextMatches(const QString& text, const QString& find, const TDeckSearchOptions& options, int* matchPos)
{
    const int at = FindInText(text, find, options);
    if (matchPos)
        *matchPos = at;
    return at >= 0;
}

bool PairMatches(int p, const QString& find, const TDeckSearchOptions& options, int* matchPos)
{
    if (matchPos)
        *matchPos = -1;
    // p counts from 1 while table rows count from 0; a table with fewer columns than a deck has
    // matches nothing.
    if (!DeckTable || p < 1 || p > DeckTable->rows || DeckTable->columns < DeckColumnCount)
        return false;
    for (int column = 0; column < colAnswerCode; ++column) {
        if (!searchable(column, options.includeCategories))
            continue;
        const QString text = cellText(DeckTable->cell(p - 1, column).content);
        // Find and replace passes over every program text; a plain search passes over only the
        // kind markers.
        if (options.skipProgramTexts ? IsProgramText(column, text) : IsPairKindMarker(column, text))
            continue;
        // matchPos is rewritten for each cell tried, so it holds -1 when no cell matches.
        if (TextMatches(text, find, options, matchPos))
            return true;
    }
    return false;
}

int FindStringInRange(const QString& find, int from, int to, bool forward, const TDeckSearchOptions& options)
{
    if (find.isEmpty() || !DeckTable)
        return 0;
    from = std::max(from, 1);
    // The end is cut to the smaller of PairCount and the table's rows: to=500, PairCount=120 and
    // 130 rows give 120.
    to = std::min({to, PairCount, static_cast<int>(DeckTable->rows)});
    if (from > to)
        return 0;
    // A search through thousands of rich pairs takes a while and lets no event run: it asks
    // itself whether the program is ending, and then stops as if nothing were found.
    const int step = forward ? 1 : -1;
    for (int p = forward ? from : to; p >= from && p <= to && !kit::Ending::active(); p += step)
        if (PairMatches(p, find, options))
            return p;
    return 0;
}

} // namespace qm
