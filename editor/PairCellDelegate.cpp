/*
 * Draws the question and answer cells of the pair table from the QTextDocuments that
 * PairTableModel::cellDocument builds and caches, and works out the heights those cells need. The
 * first four columns are left to standard item painting. Each method lays out the same cached
 * document at the width it is given, so paint, sizeHint and rowHeight share one document per cell.
 */
#include "editor/PairCellDelegate.h"

#include "editor/PairTableModel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextDocument>

namespace qm {

namespace {

/// Room above and below a line of text inside its cell.
constexpr int CellPadding = 3;

} // namespace

PairCellDelegate::PairCellDelegate(PairTableModel* model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{
}

int PairCellDelegate::lineHeight() const
{
    // E.g. a table font 16 pixels high and a deck style 19 high give 19 + 2*3 = 25.
    int height = QFontMetrics(m_model->tableFont()).height();
    for (const kit::RichTextStyle& style : m_model->styles().textStyles) {
        QFont font(style.fontFamily);
        font.setPointSizeF(style.pointSize);
        font.setBold(style.bold);
        font.setItalic(style.italic);
        height = std::max(height, QFontMetrics(font).height());
    }
    return height + 2 * CellPadding;
}

int PairCellDelegate::rowHeight(int row, int questionWidth, int answerWidth) const
{
    int height = lineHeight();
    for (auto [column, width] : {std::pair{int(ptcQuestion), questionWidth}, std::pair{int(ptcAnswer), answerWidth}}) {
        if (QTextDocument* doc = m_model->cellDocument(row, column)) {
            doc->setTextWidth(width);
            // The document height is rounded up and 2 added: 40.3 gives 43. A cell shorter than
            // one line still gets lineHeight.
            height = std::max(height, int(std::ceil(doc->size().height())) + 2);
        }
    }
    return height;
}

void PairCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() < ptcQuestion) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, option.palette.base());
    if (QTextDocument* doc = m_model->cellDocument(index.row(), index.column())) {
        doc->setTextWidth(option.rect.width());
        // The document draws from its own origin, so the painter is moved to the cell and moved
        // back before the tint.
        painter->translate(option.rect.topLeft());
        doc->drawContents(painter, QRectF(0, 0, option.rect.width(), option.rect.height()));
        painter->translate(-option.rect.topLeft());
    }
    if (option.state & QStyle::State_Selected) {
        // A tint over the text keeps the deck's own text colours readable in the selected row.
        QColor tint = option.palette.highlight().color();
        tint.setAlpha(70);
        painter->fillRect(option.rect, tint);
    }
    painter->restore();
}

QSize PairCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() < ptcQuestion)
        return QStyledItemDelegate::sizeHint(option, index);
    // A cell narrower than MinTextColumnWidth is measured at 40: a width of 25 wraps as if it were
    // 40 wide.
    const int width = std::max(option.rect.width(), MinTextColumnWidth);
    QTextDocument* doc = m_model->cellDocument(index.row(), index.column());
    if (!doc)
        return {width, lineHeight()};
    doc->setTextWidth(width);
    return {width, std::max(lineHeight(), int(std::ceil(doc->size().height())) + 2)};
}

} // namespace qm
