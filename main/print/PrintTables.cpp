/*
 * Builds the printed pair table as a rich document, turns it into a Qt text document with fixed
 * column shares and borders, and paints it onto a printer part by part. BuildPairTable fills one
 * row per pair through fillSide, which formats a side into a scratch document, copies it into the
 * cell and, when that side's direction setting is 1, makes its paragraphs right-to-left through
 * ApplyBiDiToParas and GetBiDiParaStyle. PaintPairTable composes rows RowsPerPart at a time with
 * BuildPairTable, hands each part to PairTableWorkers for layout and feeds the laid-out parts, in
 * order, to PairTablePages, which paints the pages within the printer's range. A progress window
 * counts pages and its Cancel ends the job.
 */
#include "main/print/PrintTables.h"

#include "core/Globals.h"
#include "core/PrintOptions.h"
#include "main/PairTexts.h"
#include "main/print/PairTablePages.h"
#include "main/print/PairTableWorkers.h"

#include "kit/print/Printing.h"
#include "kit/widgets/Progress.h"

#include <QPrinter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextCursor>
#include <QTextTable>

#include <algorithm>
#include <climits>
#include <deque>
#include <memory>

namespace qm {

namespace {

// work is reused for every side: each call formats one side into it and copies its content and
// styles into cell, so the direction is then applied against out's sheet, the one the copied cell
// uses.
void fillSide(kit::RichDocument& out, kit::RichContent& cell, kit::RichDocument& work, int pairNo, bool question)
{
    if (question)
        FormatQuestionText(work, pairNo);
    else
        FormatAnswerText(work, pairNo);
    out.copyInto(cell, work.content, work.styles);
    if ((question ? DefaultBiDirQ : DefaultBiDirA) == 1)
        ApplyBiDiToParas(cell, out.styles, true);
}

// Rows composed at a time: a few pages' worth.
constexpr int RowsPerPart = 96;

} // namespace

int GetBiDiParaStyle(kit::RichStyleSheet& sheet, int n, bool rightToLeft)
{
    // An index outside the sheet, say -1 or one past the end, falls back to style 0, which is then
    // copied with the requested direction.
    if (n < 0 || n >= sheet.paraStyles.size())
        n = 0;
    kit::RichParaStyle copy = sheet.paraStyles[n];
    copy.rightToLeft = rightToLeft;
    return sheet.paraStyleIndex(copy);
}

void ApplyBiDiToParas(kit::RichContent& content, kit::RichStyleSheet& sheet, bool rightToLeft)
{
    // lastFrom starts at -1 so that the first paragraph with a non-negative style index is always
    // looked up.
    int lastFrom = -1, lastTo = 0;
    for (kit::RichBlock& block : content.blocks) {
        if (block.kind == kit::RichBlock::Kind::Table) {
            // Each nested table cell is handled by a recursive call that shares the sheet but
            // starts its own cache.
            if (block.table)
                block.table->forEachCell(
                    [&](kit::RichTableCell& cell) { ApplyBiDiToParas(cell.content, sheet, rightToLeft); });
            continue;
        }
        // Runs of paragraphs in one style look it up once.
        if (block.paraStyle != lastFrom) {
            lastFrom = block.paraStyle;
            lastTo = GetBiDiParaStyle(sheet, block.paraStyle, rightToLeft);
        }
        block.paraStyle = lastTo;
    }
}

void BuildPairTable(kit::RichDocument& out, const QList<int>& pairs, int style, const kit::RichStyleSheet& base,
                    int firstNumber)
{
    // Any earlier content of out is dropped and its sheet replaced by base, so style indices from
    // an earlier build do not carry over.
    out.clear();
    out.styles = base;
    const bool question = style != psTableA;
    const bool answer = style != psTableQ;
    // psTableQA gives three columns, while psTableQ and psTableA give two; the extra row is the
    // heading, so three pairs in psTableQ make a 4 by 2 table.
    const int columns = question && answer ? 3 : 2;
    kit::RichTable* table = out.appendTable(int(pairs.size()) + 1, columns);
    table->borderWidth = 1;
    table->cellBorderWidth = 1;
    table->bestWidth = 0;

    // The heading style is text style 0 made bold; textStyleIndex finds or adds it in out's sheet.
    kit::RichTextStyle headingStyle = out.styles.textStyles.value(0);
    headingStyle.bold = true;
    const int heading = out.styles.textStyleIndex(headingStyle);
    QStringList headings{QStringLiteral("Pair")};
    if (question)
        headings << QStringLiteral("Question");
    if (answer)
        headings << QStringLiteral("Answer");
    // headings holds exactly columns entries: "Pair" plus one for each side that is printed.
    for (int c = 0; c < columns; ++c)
        table->cell(0, c).content = kit::RichContent::fromPlainText(headings[c], heading);

    kit::RichDocument work;
    for (int r = 1; r <= pairs.size(); ++r) {
        const int pairNo = pairs[r - 1];
        // The row's sequence number: the pair number when every pair is printed.
        table->cell(r, 0).content = kit::RichContent::fromPlainText(QString::number(firstNumber + r - 1));
        int column = 1;
        if (question)
            fillSide(out, table->cell(r, column++).content, work, pairNo, true);
        if (answer)
            fillSide(out, table->cell(r, column).content, work, pairNo, false);
    }
    // This runs after every side has been copied in, so the forced size also reaches the copied
    // styles and the heading.
    if (OriginalFontSize == 1)
        for (kit::RichTextStyle& s : out.styles.textStyles)
            s.pointSize = ForcedPrintFontSize(QPTFontSize);
}

void PairTableTextDocument(const kit::RichDocument& table, QTextDocument& target)
{
    table.toTextDocument(target, kit::RichDocument::PictureDetail::Full);  // printed
    // Only the first QTextTable among the root's child frames is formatted; the break below stops
    // after it.
    for (QTextFrame* frame : target.rootFrame()->childFrames()) {
        auto* t = qobject_cast<QTextTable*>(frame);
        if (!t)
            continue;
        QTextTableFormat format = t->format();
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        if (t->columns() == 3)
            format.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 6),
                                              QTextLength(QTextLength::PercentageLength, 47),
                                              QTextLength(QTextLength::PercentageLength, 47)});
        else
            format.setColumnWidthConstraints(
                {QTextLength(QTextLength::PercentageLength, 6), QTextLength(QTextLength::PercentageLength, 94)});
        // The heading row starts every page; long rows go on over the page break.
        format.setHeaderRowCount(1);
        format.setBorder(PairTableBorder);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(Qt::black);
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(PairTablePadding);
        format.setBackground(Qt::white);
        t->setFormat(format);
        // A pair's number is never broken over two lines: the number column widens to the
        // largest number instead (four digits do not fit in its share of a portrait page).
        QTextBlockFormat whole;
        whole.setNonBreakableLines(true);
        // Row 0, the "Pair" heading, is included, so the heading does not wrap either.
        for (int r = 0; r < t->rows(); ++r) {
            const QTextTableCell cell = t->cellAt(r, 0);
            QTextCursor cursor(cell.firstCursorPosition());
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            cursor.mergeBlockFormat(whole);
        }
        break;
    }
}

bool PaintPairTable(QPrinter& target, const PairTablePrint& print, QWidget* progressParent)
{
    target.setFullPage(false);
    target.setPageOrientation(print.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    target.setPageMargins(print.marginsMm, QPageLayout::Millimeter);
    // A range of 0 means that no range was chosen, so every page from 1 on is printed.
    const int firstPage = target.fromPage() > 0 ? target.fromPage() : 1;
    const int lastPage = target.toPage() > 0 ? target.toPage() : INT_MAX;
    const int total = int(print.pairs.size());

    kit::Progress progress(QStringLiteral("Printing"), total, progressParent);
    PairTablePages pages(target, firstPage, lastPage, total);
    // Rows are composed a part at a time, so that the composed rows held stay few; workers lay
    // out the rows of the next parts while this thread paints the pages of the current one.
    std::deque<std::shared_ptr<const kit::RichDocument>> composed;
    int next = 0;  // the first row not yet composed
    // Each call composes the next count rows and queues them; with 200 rows the parts are 96, 96
    // and 8 rows, numbered from 1, 97 and 193.
    const auto compose = [&] {
        const int count = std::min(RowsPerPart, total - next);
        auto rows = std::make_shared<kit::RichDocument>();
        BuildPairTable(*rows, print.pairs.mid(next, count), print.style, print.base, next + 1);
        next += count;
        composed.push_back(rows);
        return rows;
    };
    if (total > 0)
        compose();
    // A table of one part is laid out here as fast as a worker would.
    const int threads = total > RowsPerPart ? PairTableWorkers::suitableThreads() : 0;
    PairTableWorkers workers(threads > 0 ? pages.lineSpec(*composed.front()) : PairTableLineSpec{}, threads);
    if (!composed.empty())
        workers.submit(composed.front());
    // Up to threads + 1 parts are kept composed; composed.front() is matched with workers.take(),
    // so submissions and this queue must stay in the same order.
    const size_t ahead = size_t(workers.threads()) + 1;
    int painted = 0;  // the rows laid out onto the pages
    // The loop also stops once the pages after the chosen range are no longer needed.
    while (painted < total && !pages.rangeDone()) {
        while (next < total && composed.size() < ahead)
            workers.submit(compose());
        const std::shared_ptr<const kit::RichDocument> rows = composed.front();
        composed.pop_front();
        if (!pages.addPart(*rows, workers.take()))
            return false;
        // Each part's table has its own heading row, which is not a pair.
        painted += rows->firstTable()->rows - 1;
        // finish() is called once, after the last row is laid out.
        if (painted == total && !pages.finish())
            return false;
        const int done = pages.finishedPages();
        // With 10 pages done after 96 of 300 rows the estimate is round(10 × 300 / 96) = 31; max
        // keeps it from falling below the pages already done.
        const int estimate = painted > 0 ? std::max(done, qRound(double(done) * total / painted)) : done;
        const QString label = painted < total ? QStringLiteral("Printing page %1 of about %2").arg(done).arg(estimate)
                                              : QStringLiteral("Printing page %1 of %1").arg(done);
        // A false return means Cancel was used, so the job is marked cancelled rather than left
        // half printed.
        if (!progress.update(painted, label)) {
            kit::Printing::cancelJob(target);
            return false;
        }
    }
    return pages.end();
}

} // namespace qm
