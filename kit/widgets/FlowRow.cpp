/*
 * A QLayout that places its items left to right at their size hints and starts a further line
 * whenever the next one would pass the right edge. Both heightForWidth and setGeometry go through
 * arrange, the first only measuring and the second also placing each item. m_items and m_stretch
 * are parallel lists: every add appends to both and takeAt removes from both, so an index names
 * the same item in each.
 */
#include "kit/widgets/FlowRow.h"

#include <QWidget>
#include <QWidgetItem>

#include <algorithm>

namespace qm::kit {

FlowRow::FlowRow(QWidget* parent, int spacing)
    : QLayout(parent)
    , m_spacing(spacing)
{
}

FlowRow::~FlowRow()
{
    // takeAt keeps m_stretch in step; deleting a QWidgetItem leaves its widget alive.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowRow::addWidget(QWidget* widget, int stretch)
{
    // Reparents the widget to the layout's parent widget so it shows inside it.
    addChildWidget(widget);
    m_items.append(new QWidgetItem(widget));
    m_stretch.append(stretch);
    invalidate();
}

void FlowRow::addItem(QLayoutItem* item)
{
    // Items that arrive through QLayout itself get no stretch.
    m_items.append(item);
    m_stretch.append(0);
}

int FlowRow::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem* FlowRow::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* FlowRow::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    m_stretch.removeAt(index);
    return m_items.takeAt(index);
}

Qt::Orientations FlowRow::expandingDirections() const
{
    // The layout never asks for spare room; its height for a width comes from heightForWidth
    // instead.
    return {};
}

bool FlowRow::hasHeightForWidth() const
{
    return true;
}

int FlowRow::heightForWidth(int width) const
{
    // A zero-height rectangle is enough, since arrange only reads the width and the top.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowRow::minimumSize() const
{
    // As narrow as the widest single item: everything else goes on further lines.
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowRow::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // Sums every item as if they all fit on one line.
        width += (width ? m_spacing : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowRow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowRow::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QMargins m = contentsMargins();
    int y = area.y();
    int i = 0;
    const int n = static_cast<int>(m_items.size());
    while (i < n) {
        // One line: as many items as fit at their size hints (at least one).
        int used = 0;
        int lineHeight = 0;
        int stretchSum = 0;
        int end = i;
        for (; end < n; ++end) {
            const QLayoutItem* item = m_items[end];
            if (item->isEmpty())
                continue;
            const int w = item->sizeHint().width();
            const int next = used + (used ? m_spacing : 0) + w;
            // The used check puts the first visible item on a line even when it alone is wider
            // than the area.
            if (used && next > area.width())
                break;
            used = next;
            lineHeight = std::max(lineHeight, item->sizeHint().height());
            stretchSum += m_stretch[end];
        }
        if (end == i)
            ++end;
        // Worked example: area 200, items using 120, stretches 1 and 3 give room 80, so the items
        // grow by 20 and 60; integer division can leave a few pixels unused.
        const int room = std::max(0, area.width() - used);
        int x = area.x();
        for (int k = i; k < end; ++k) {
            QLayoutItem* item = m_items[k];
            if (item->isEmpty())
                continue;
            int w = item->sizeHint().width();
            if (stretchSum > 0 && m_stretch[k] > 0)
                w += room * m_stretch[k] / stretchSum;
            // Every item on a line takes the line's full height.
            if (apply)
                item->setGeometry(QRect(x, y, std::min(w, area.right() + 1 - x), lineHeight));
            // x advances by the unclipped width.
            x += w + m_spacing;
        }
        y += lineHeight + m_spacing;
        i = end;
    }
    return y - m_spacing - area.y() + m.top() + m.bottom();
}

} // namespace qm::kit
