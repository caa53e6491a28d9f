#include "core/PlainSource.h"

#include "core/DeckTable.h"

#include <algorithm>

namespace qm {

namespace {

const QChar kPercent = QLatin1Char('%');
const QChar kBlank = QLatin1Char(' ');
const QString kCrLf = QStringLiteral("\r\n");

QString cellText(const kit::RichTable& table, int row, int column)
{
    return table.cell(row, column).content.plainText();
}

bool cellEmpty(const kit::RichTable& table, int row, int column)
{
    return table.cell(row, column).content.isEmpty();
}

int lastFilled(const kit::RichTable& table, int row, int firstColumn, int count)
{
    int last = 0;
    for (int k = 1; k <= count; ++k) {
        if (!cellEmpty(table, row, firstColumn + k - 1))
            last = k;
    }
    return last;
}

/// Tags of the numbered cells. Empty cells before the last filled one are written too (with an
/// empty value): the reader numbers choices by their order, and a skipped choice 2 would make
/// choice 3 the second and its answer code point at the wrong choice.
void addNumberedTags(QString& line, const kit::RichTable& table, int row, int firstColumn, int count,
                     const QString& tagStem)
{
    const int last = lastFilled(table, row, firstColumn, count);
    for (int k = 1; k <= last; ++k) {
        line += QLatin1Char('<') + tagStem + QString::number(k) + QLatin1Char('>');
        line += EscapeTagValue(cellText(table, row, firstColumn + k - 1));
    }
}

void addText(QString& line, bool tagsWritten, const QString& text)
{
    if (tagsWritten) {
        line += kPercent;
        // Keeps a leading "%" or blank of the text apart from the end of the tags.
        if (text.startsWith(kPercent) || text.startsWith(kBlank))
            line += kBlank;
    }
    line += EscapeSourceText(text);
}

bool holdsPicture(const kit::RichContent& content)
{
    for (const kit::RichBlock& block : content.blocks) {
        if (block.kind == kit::RichBlock::Kind::Table) {
            bool found = false;
            if (block.table)
                block.table->forEachCell([&](const kit::RichTableCell& cell) { found = found || holdsPicture(cell.content); });
            if (found)
                return true;
            continue;
        }
        for (const kit::RichInline& item : block.inlines)
            if (item.kind == kit::RichInline::Kind::Picture)
                return true;
    }
    return false;
}

} // namespace

QList<int> PairsWithPicturesInText(const kit::RichTable& table, int pairCount)
{
    QList<int> pairs;
    const int rows = std::min(pairCount, table.rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < table.columns; ++column) {
            if (holdsPicture(table.cell(row, column).content)) {
                pairs.append(row + 1);
                break;
            }
        }
    }
    return pairs;
}

QString ComposeQuestionLine(int pairNo, const kit::RichTable& table, int row)
{
    QString line = QLatin1Char('Q') + QString::number(pairNo) + QLatin1Char('=');
    const qsizetype prefix = line.size();
    if (!cellEmpty(table, row, colQCategory))
        line += QStringLiteral("<NAM>") + EscapeTagValue(cellText(table, row, colQCategory));
    const QString kind = cellText(table, row, colFillInKind).trimmed();
    if (kind.startsWith(QLatin1Char('F'), Qt::CaseInsensitive))
        line += (kind.size() > 1 && kind[1] == QLatin1Char('C')) ? QStringLiteral("<FCO>") : QStringLiteral("<FIB>");
    addNumberedTags(line, table, row, colChoice1, 6, QStringLiteral("MC"));
    addNumberedTags(line, table, row, colHint1, 3, QStringLiteral("HC"));
    if (!cellEmpty(table, row, colQMedia))
        line += QStringLiteral("<WAV>") + EscapeTagValue(cellText(table, row, colQMedia));
    if (!cellEmpty(table, row, colQPicture))
        line += QStringLiteral("<BMP>") + EscapeTagValue(cellText(table, row, colQPicture));
    const QString text = cellText(table, row, colQuestion);
    if (!text.isEmpty() && !text.contains(QStringLiteral("Insert your new question text here")))
        addText(line, line.size() > prefix, text);
    return line;
}

QString ComposeAnswerLine(int pairNo, const kit::RichTable& table, int row)
{
    QString line = QLatin1Char('A') + QString::number(pairNo) + QLatin1Char('=');
    const qsizetype prefix = line.size();
    // The answer side takes the question's category unless its own line names another (a file
    // written by hand may): only then is it written here.
    const QString answerCategory = cellText(table, row, colACategory);
    if (answerCategory != cellText(table, row, colQCategory))
        line += QStringLiteral("<NAM>") + EscapeTagValue(answerCategory);
    if (!cellEmpty(table, row, colAnswerCode))
        line += QStringLiteral("<FIB>") + EscapeTagValue(cellText(table, row, colAnswerCode));
    addNumberedTags(line, table, row, colFillIn1, 6, QStringLiteral("MC"));
    addNumberedTags(line, table, row, colComment1, 3, QStringLiteral("HC"));
    if (!cellEmpty(table, row, colAMedia))
        line += QStringLiteral("<WAV>") + EscapeTagValue(cellText(table, row, colAMedia));
    if (!cellEmpty(table, row, colAPicture))
        line += QStringLiteral("<BMP>") + EscapeTagValue(cellText(table, row, colAPicture));
    const QString text = cellText(table, row, colAnswer);
    if (!text.isEmpty() && !text.contains(QStringLiteral("For fill-in-the-blank, multiple choice")) &&
        !text.contains(QStringLiteral("Insert your new answer text here")))
        addText(line, line.size() > prefix, text);
    return line;
}

QString ComposePlainSource(const kit::RichTable& table, int pairCount, const QString& introAudio, int pairLimit,
                           int* failedPair)
{
    if (failedPair)
        *failedPair = 0;
    QString out;
    out += QStringLiteral("[Quizmark]\r\nIntroAudio=") + introAudio + kCrLf;
    out += SourceEscapesKey + QStringLiteral("=2\r\n");
    const int rows = qMin(pairCount, table.rows);
    for (int n = 1; n <= rows; ++n) {
        const QString q = ComposeQuestionLine(n, table, n - 1);
        const QString a = ComposeAnswerLine(n, table, n - 1);
        // A line the reader would cut, or a pair it would refuse, must not reach the file.
        if (q.size() > SourceLineLimit || a.size() > SourceLineLimit || q.size() + 4 + a.size() >= pairLimit) {
            if (failedPair)
                *failedPair = n;
            return QString();
        }
        out += q;
        out += kCrLf;
        out += a;
        out += kCrLf;
    }
    return out;
}

} // namespace qm
