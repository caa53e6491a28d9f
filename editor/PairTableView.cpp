#include "editor/PairTableView.h"

#include "editor/PairCellDelegate.h"
#include "editor/PairTableModel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

namespace qm {

PairTableView::PairTableView(QWidget* parent)
    : QTableView(parent)
    , m_model(new PairTableModel(this))
    , m_delegate(new PairCellDelegate(m_model, this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    // The header row is a caption, not a pair: clicking it selects and opens nothing.
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int) {
        if (logical >= ptcQuestion && !m_fitting)
            m_fitted.assign(m_fitted.size(), false);
    });
}

void PairTableView::applyLayout()
{
    const QFont font = m_model->tableFont();
    horizontalHeader()->setFont(font);
    const QFontMetrics metrics(font);
    const int pad = 12;
    // Preferred width 40 for the four narrow columns, wider where a large font needs it.
    const QString widest[] = {QString::number(std::max(m_model->rowCount(), 1000)), QStringLiteral("MFIB"),
                              QStringLiteral("A/F"), QStringLiteral("H/C")};
    for (int column = 0; column < ptcQuestion; ++column) {
        const QString header = m_model->headerData(column, Qt::Horizontal).toString();
        const int needed = std::max(metrics.horizontalAdvance(widest[column]), metrics.horizontalAdvance(header)) + pad;
        setColumnWidth(column, std::max(40, needed));
    }
    m_fitting = true;
    verticalHeader()->setDefaultSectionSize(m_delegate->lineHeight());
    m_fitting = false;
    m_fitted.assign(static_cast<size_t>(m_model->rowCount()), false);
    applyColumnWidths();
}

void PairTableView::applyColumnWidths()
{
    int narrow = 0;
    for (int column = 0; column < ptcQuestion; ++column)
        narrow += columnWidth(column);
    // The page's width less what the narrow columns take beyond their preferred 40 each.
    const int width = TableTextColumnWidth(this->width() - (narrow - 4 * 40));
    if (columnWidth(ptcQuestion) != width || columnWidth(ptcAnswer) != width) {
        setColumnWidth(ptcQuestion, width);
        setColumnWidth(ptcAnswer, width);
        m_fitted.assign(m_fitted.size(), false);
    }
}

void PairTableView::showPair(int pairNo)
{
    const int row = pairNo - 1;
    if (row < 0 || row >= m_model->rowCount()) {
        clearSelection();
        return;
    }
    // A build or a new font lays the rows out later; the scroll needs their places now.
    executeDelayedItemsLayout();
    const QModelIndex first = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(first, QAbstractItemView::PositionAtTop);
    fitVisibleRows();
}

void PairTableView::fitVisibleRows()
{
    if (m_fitting || m_model->oneLine() || m_model->rowCount() == 0)
        return;
    m_fitting = true;
    if (m_fitted.size() != static_cast<size_t>(m_model->rowCount()))
        m_fitted.assign(static_cast<size_t>(m_model->rowCount()), false);
    const int bottom = viewport()->height();
    // The widths the cells are painted at: the grid line takes a pixel of each column.
    const int grid = showGrid() ? 1 : 0;
    const int questionWidth = columnWidth(ptcQuestion) - grid;
    const int answerWidth = columnWidth(ptcAnswer) - grid;
    int row = rowAt(0);
    if (row < 0)
        row = 0;
    // Rows above the first one in sight keep their place, so the top row does not move.
    for (; row < m_model->rowCount() && rowViewportPosition(row) < bottom; ++row) {
        if (m_fitted[static_cast<size_t>(row)])
            continue;
        const int height = m_delegate->rowHeight(row, questionWidth, answerWidth);
        if (rowHeight(row) != height)
            setRowHeight(row, height);
        m_fitted[static_cast<size_t>(row)] = true;
    }
    m_fitting = false;
}

void PairTableView::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit cellReleased(event->modifiers());
}

void PairTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    applyColumnWidths();
}

void PairTableView::paintEvent(QPaintEvent* event)
{
    fitVisibleRows();
    QTableView::paintEvent(event);
}

} // namespace qm
