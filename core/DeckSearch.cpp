#include "core/DeckSearch.h"

#include "core/DeckDocument.h"
#include "core/DeckTable.h"
#include "core/Globals.h"

namespace qm {

const QString WordSeparators = QStringLiteral(" \t\r\n.,;!?()[]{}\"'");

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
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

} // namespace

TDeckSearchOptions DeckSearchOptionsFromSettings()
{
    return {MatchCase == 1, WholeWords == 1, IncludeCategories == 1};
}

bool TextMatches(const QString& text, const QString& find, const TDeckSearchOptions& options, int* matchPos)
{
    if (matchPos)
        *matchPos = -1;
    if (find.isEmpty())
        return false;
    const QString haystack = options.matchCase ? text : foldAtoZ(text);
    const QString needle = options.matchCase ? find : foldAtoZ(find);
    const qsizetype at = haystack.indexOf(needle);
    if (at < 0)
        return false;
    if (options.wholeWords) {
        const qsizetype end = at + needle.size();
        const bool startOk = at == 0 || WordSeparators.contains(haystack[at - 1]);
        const bool endOk = end >= haystack.size() || WordSeparators.contains(haystack[end]);
        if (!startOk || !endOk)
            return false;
    }
    if (matchPos)
        *matchPos = static_cast<int>(at);
    return true;
}

bool PairMatches(int p, const QString& find, const TDeckSearchOptions& options)
{
    if (!DeckTable || p < 1 || p > DeckTable->rows || DeckTable->columns < DeckColumnCount)
        return false;
    for (int column = 0; column < colAnswerCode; ++column) {
        if (searchable(column, options.includeCategories) &&
            TextMatches(cellText(DeckTable->cell(p - 1, column).content), find, options))
            return true;
    }
    return false;
}

int FindStringInRange(const QString& find, int from, int to, bool forward, const TDeckSearchOptions& options)
{
    if (find.isEmpty() || !DeckTable)
        return 0;
    from = std::max(from, 1);
    to = std::min({to, PairCount, static_cast<int>(DeckTable->rows)});
    if (from > to)
        return 0;
    if (forward) {
        for (int p = from; p <= to; ++p)
            if (PairMatches(p, find, options))
                return p;
    } else {
        for (int p = to; p >= from; --p)
            if (PairMatches(p, find, options))
                return p;
    }
    return 0;
}

} // namespace qm
