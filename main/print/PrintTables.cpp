#include "main/print/PrintTables.h"

#include "core/Globals.h"
#include "core/PrintOptions.h"
#include "main/PairTexts.h"

#include "kit/Printing.h"
#include "kit/Progress.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <climits>
#include <limits>

namespace qm {

namespace {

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

// Rows laid out at a time: a few pages' worth, so that one layout stays small and the rows that
// are laid out twice (those of a part's last page, which the next part starts with) are few.
constexpr int RowsPerPart = 96;

QTextTable* firstTable(QTextDocument& document)
{
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    return nullptr;
}

// Where row r of the laid-out table starts and ends, in document coordinates.
double rowTop(const QTextTable& table, QAbstractTextDocumentLayout& layout, int r)
{
    double top = std::numeric_limits<double>::max();
    for (int c = 0; c < table.columns(); ++c)
        top = std::min(top, layout.blockBoundingRect(table.cellAt(r, c).firstCursorPosition().block()).top());
    return top;
}

double rowBottom(const QTextTable& table, QAbstractTextDocumentLayout& layout, int r)
{
    double bottom = 0;
    for (int c = 0; c < table.columns(); ++c)
        bottom = std::max(bottom, layout.blockBoundingRect(table.cellAt(r, c).lastCursorPosition().block()).bottom());
    return bottom;
}

// The last row (1 and up; row 0 is the heading) that starts a page of its own, with every row
// before it ended on earlier pages: the pages before it are final whatever rows follow. 0 when
// there is none (one row longer than the part's pages).
int lastCleanBreak(QTextDocument& document, int* pageOfBreak)
{
    QTextTable* table = firstTable(document);
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const double page = document.pageSize().height();
    if (!table || !layout || page <= 0)
        return 0;
    for (int r = table->rows() - 1; r >= 2; --r) {
        const int startPage = int(rowTop(*table, *layout, r) / page);
        const int endBefore = int((rowBottom(*table, *layout, r - 1) - 0.5) / page);
        if (startPage > endBefore && startPage > 0) {
            *pageOfBreak = startPage;
            return r;
        }
    }
    return 0;
}

void paintTablePage(QPainter& painter, QTextDocument& document, int index)
{
    const QSizeF page = document.pageSize();
    painter.save();
    painter.translate(0, -index * page.height());
    const QRectF view(0, index * page.height(), page.width(), page.height());
    painter.setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    // Black text on white paper, whatever the desktop's colours.
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace

int GetBiDiParaStyle(kit::RichStyleSheet& sheet, int n, bool rightToLeft)
{
    if (n < 0 || n >= sheet.paraStyles.size())
        n = 0;
    kit::RichParaStyle copy = sheet.paraStyles[n];
    copy.rightToLeft = rightToLeft;
    return sheet.paraStyleIndex(copy);
}

void ApplyBiDiToParas(kit::RichContent& content, kit::RichStyleSheet& sheet, bool rightToLeft)
{
    int lastFrom = -1, lastTo = 0;
    for (kit::RichBlock& block : content.blocks) {
        if (block.kind == kit::RichBlock::Kind::Table) {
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
    out.clear();
    out.styles = base;
    const bool question = style != psTableA;
    const bool answer = style != psTableQ;
    const int columns = question && answer ? 3 : 2;
    kit::RichTable* table = out.appendTable(int(pairs.size()) + 1, columns);
    table->borderWidth = 1;
    table->cellBorderWidth = 1;
    table->bestWidth = 0;

    kit::RichTextStyle headingStyle = out.styles.textStyles.value(0);
    headingStyle.bold = true;
    const int heading = out.styles.textStyleIndex(headingStyle);
    QStringList headings{QStringLiteral("Pair")};
    if (question)
        headings << QStringLiteral("Question");
    if (answer)
        headings << QStringLiteral("Answer");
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
    if (OriginalFontSize == 1)
        for (kit::RichTextStyle& s : out.styles.textStyles)
            s.pointSize = ForcedPrintFontSize(QPTFontSize);
}

void PairTableTextDocument(const kit::RichDocument& table, QTextDocument& target)
{
    table.toTextDocument(target);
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
        format.setBorder(1);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(Qt::black);
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(3);
        format.setBackground(Qt::white);
        t->setFormat(format);
        break;
    }
}

bool PaintPairTable(QPrinter& target, const PairTablePrint& print, QWidget* progressParent)
{
    target.setFullPage(false);
    target.setPageOrientation(print.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    target.setPageMargins(print.marginsMm, QPageLayout::Millimeter);
    const int firstPage = target.fromPage() > 0 ? target.fromPage() : 1;
    const int lastPage = target.toPage() > 0 ? target.toPage() : INT_MAX;
    const int total = int(print.pairs.size());

    kit::Progress progress(QStringLiteral("Printing"), total, progressParent);
    QPainter painter;
    int pagesDone = 0;  // pages of the whole table laid out so far
    int next = 0;       // the first row not yet on a finished page
    int partRows = RowsPerPart;
    while (next < total && pagesDone < lastPage) {
        const int count = std::min(partRows, total - next);
        const bool lastPart = next + count == total;
        kit::RichDocument rows;
        BuildPairTable(rows, print.pairs.mid(next, count), print.style, print.base, next + 1);
        QTextDocument document;
        PairTableTextDocument(rows, document);
        kit::Printing::paginate(document, target);
        int pages = document.pageCount();
        int taken = count;
        if (!lastPart) {
            // The part's last page may have room for rows of the next part: it is laid out again
            // with them, from the last row that starts a page.
            int breakPage = 0;
            const int breakRow = lastCleanBreak(document, &breakPage);
            if (breakRow == 0) {
                partRows *= 2;
                continue;
            }
            taken = breakRow - 1;
            pages = breakPage;
        }
        if (!painter.isActive()) {
            if (!painter.begin(&target))
                return false;
            // The layout's units (screen pixels) to the printer's.
            const QSizeF size = document.pageSize();
            painter.scale(target.width() / size.width(), target.height() / size.height());
        }
        for (int i = 0; i < pages && pagesDone < lastPage; ++i) {
            ++pagesDone;
            if (pagesDone < firstPage)
                continue;
            if (pagesDone > firstPage && !target.newPage())
                return false;
            paintTablePage(painter, document, i);
        }
        next += taken;
        partRows = RowsPerPart;
        const int estimate = next > 0 ? qRound(double(pagesDone) * total / next) : pagesDone;
        const QString label = next < total ? QStringLiteral("Printing page %1 of about %2").arg(pagesDone).arg(estimate)
                                           : QStringLiteral("Printing page %1 of %1").arg(pagesDone);
        if (!progress.update(next, label)) {
            kit::Printing::cancelJob(target);
            return false;
        }
    }
    return painter.isActive() && painter.end();
}

} // namespace qm
