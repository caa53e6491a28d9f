#include "core/PlainSource.h"

#include "core/DeckTable.h"
#include "core/GeneralRoutines.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <vector>

namespace qm {

const QString NewQuestionPlaceholder = QStringLiteral("Insert your new question text here");
const QString NewAnswerPlaceholder = QStringLiteral("Insert your new answer text here");

QString AutomaticAnswerHeader()
{
    return QStringLiteral("For fill-in-the-blank, multiple choice and true/false answers, the text is automatically "
                          "constructed.  If you would like to insert your own \"header\" for the automatic answer, "
                          "you may do so by replacing this text.");
}

bool IsPlaceholderText(const QString& text, bool question)
{
    const QString bare = text.trimmed();
    if (question)
        return bare == NewQuestionPlaceholder;
    return bare == NewAnswerPlaceholder || bare == AutomaticAnswerHeader();
}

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

namespace {

/// The question line after its "Q<n>=": the tags, then the text, as the reader takes them back.
QString questionBody(const kit::RichTable& table, int row)
{
    QString line;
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
    if (!text.isEmpty() && !IsPlaceholderText(text, true))
        addText(line, !line.isEmpty(), text);
    return line;
}

/// The answer line after its "A<n>=".
QString answerBody(const kit::RichTable& table, int row)
{
    QString line;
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
    if (!text.isEmpty() && !IsPlaceholderText(text, false))
        addText(line, !line.isEmpty(), text);
    return line;
}

/// "Q12=" and the like: the side's letter, the pair number and "=".
void appendLinePrefix(QString& out, char side, int pairNo)
{
    out += QLatin1Char(side);
    AppendNumber(out, pairNo);
    out += QLatin1Char('=');
}

qsizetype linePrefixSize(int pairNo)
{
    char digits[12];
    return std::to_chars(digits, digits + sizeof(digits), pairNo).ptr - digits + 2;
}

/// A row's two lines as composed last, kept while the deck is open: saving a deck of thousands of
/// pairs after an edit composes only the rows that changed. The row's cells are held by their
/// block lists, which share their data with the table's cells: a cell written since has a list of
/// its own (writing to a shared list copies it first, and a new content is a new list), so the
/// lines are taken only for a row whose every cell still shares the very data they were composed
/// from.
struct ComposedRow {
    std::array<QList<kit::RichBlock>, DeckColumnCount> cells;
    QString question;  // after "Q<n>="
    QString answer;    // after "A<n>="
};

using ComposedRows = std::vector<std::unique_ptr<ComposedRow>>;

/// The rows of the last compose, in their order then.
ComposedRows& composedRows()
{
    static ComposedRows rows;
    return rows;
}

bool sameCells(const ComposedRow& composed, const kit::RichTable& table, int row)
{
    for (int c = 0; c < DeckColumnCount; ++c)
        if (!composed.cells[size_t(c)].isSharedWith(table.cell(row, c).content.blocks))
            return false;
    return true;
}

std::unique_ptr<ComposedRow> composeRow(const kit::RichTable& table, int row)
{
    auto composed = std::make_unique<ComposedRow>();
    for (int c = 0; c < DeckColumnCount; ++c)
        composed->cells[size_t(c)] = table.cell(row, c).content.blocks;
    composed->question = questionBody(table, row);
    composed->answer = answerBody(table, row);
    return composed;
}

/// Takes over the last compose's lines of each unchanged row. An edit inserts, removes or moves
/// rows, so a row is looked for where it was, one place before or after (the rows behind an
/// insertion or deletion), starting with the shift the row before it had; a row found nowhere
/// (written since, or copied from another) is composed.
void takeComposedRows(const kit::RichTable& table, int rows)
{
    ComposedRows before;
    before.swap(composedRows());
    ComposedRows& now = composedRows();
    now.reserve(size_t(rows));
    const int kept = static_cast<int>(before.size());
    int shift = 0;
    for (int r = 0; r < rows; ++r) {
        int found = -1;
        const int shifts[] = {shift, 0, -1, 1};
        for (size_t i = 0; i < std::size(shifts) && found < 0; ++i) {
            const int old = r + shifts[i];
            if ((i == 0 || shifts[i] != shift) && old >= 0 && old < kept && before[size_t(old)] &&
                sameCells(*before[size_t(old)], table, r)) {
                found = old;
                shift = shifts[i];
            }
        }
        now.push_back(found >= 0 ? std::move(before[size_t(found)]) : composeRow(table, r));
    }
}

} // namespace

QString ComposeQuestionLine(int pairNo, const kit::RichTable& table, int row)
{
    QString line;
    appendLinePrefix(line, 'Q', pairNo);
    return line + questionBody(table, row);
}

QString ComposeAnswerLine(int pairNo, const kit::RichTable& table, int row)
{
    QString line;
    appendLinePrefix(line, 'A', pairNo);
    return line + answerBody(table, row);
}

void ForgetComposedRows()
{
    ComposedRows().swap(composedRows());
}

QString ComposePlainSource(const kit::RichTable& table, int pairCount, const QString& introAudio, int pairLimit,
                           int* failedPair)
{
    if (failedPair)
        *failedPair = 0;
    // The sound's name comes from a companion file, which may come from anyone: a name holding a
    // line feed would add lines of its own to the user's deck (a lone CR stays inside the line, as
    // the reader reads it), and no sound file is named so.
    const bool plainName = !introAudio.contains(QLatin1Char('\n'));
    const QString header = QStringLiteral("[Quizmark]\r\nIntroAudio=") + (plainName ? introAudio : QString()) + kCrLf +
                           SourceEscapesKey + QStringLiteral("=2\r\n");
    const int rows = qMin(pairCount, table.rows);

    takeComposedRows(table, rows);
    const ComposedRows& lines = composedRows();
    qsizetype size = header.size();
    for (int n = 1; n <= rows; ++n) {
        const ComposedRow& row = *lines[size_t(n - 1)];
        const qsizetype prefix = linePrefixSize(n);
        const qsizetype q = prefix + row.question.size();
        const qsizetype a = prefix + row.answer.size();
        // A line the reader would cut, or a pair it would refuse, must not reach the file.
        if (q > SourceLineLimit || a > SourceLineLimit || q + 4 + a >= pairLimit) {
            if (failedPair)
                *failedPair = n;
            return QString();
        }
        size += q + a + 4;
    }

    QString out;
    out.reserve(size);
    out += header;
    for (int n = 1; n <= rows; ++n) {
        const ComposedRow& row = *lines[size_t(n - 1)];
        appendLinePrefix(out, 'Q', n);
        out += row.question;
        out += kCrLf;
        appendLinePrefix(out, 'A', n);
        out += row.answer;
        out += kCrLf;
    }
    return out;
}

} // namespace qm
