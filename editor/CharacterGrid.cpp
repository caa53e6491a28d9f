/*
 * Paints a 16-column table of cells whose codes run from m_first row by row, maps mouse positions
 * back to codes, and reports left-button releases and double-clicks as signals. setLayoutOf fixes
 * the widget's size, and rowTop spreads the height over the rows, so codeAt, cellCentre and
 * paintEvent agree on every row border. Each cell's text comes from the function set by
 * setCharacterOf, called once per cell on every paint.
 */
#include "editor/CharacterGrid.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace qm {

CharacterGrid::CharacterGrid(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Applies the member defaults so the size is fixed from the start: 8 rows of 20 pixels make
    // the widget 321 by 161.
    setLayoutOf(m_rows, m_cell, m_first);
}

void CharacterGrid::setCharacterOf(std::function<QString(int)> characterOf)
{
    m_characterOf = std::move(characterOf);
    update();
}

void CharacterGrid::setLayoutOf(int rows, int cell, int firstCode, int height)
{
    m_rows = std::max(rows, 1);
    m_cell = std::max(cell, 1);
    m_first = firstCode;
    // The extra pixel holds the closing grid line. A height of 0 loses to rows * cell + 1, so the
    // rows stay cell-sized.
    setFixedSize(Columns * m_cell + 1, std::max(height, m_rows * m_cell + 1));
    update();
}

int CharacterGrid::rowTop(int r) const
{
    // Integer division spreads the spare pixels over the rows: with 8 rows and height 171,
    // rowTop(1) = 170 / 8 = 21 and rowTop(8) = 170, the bottom pixel row.
    return r * (height() - 1) / m_rows;
}

int CharacterGrid::codeAt(const QPoint& pos) const
{
    if (pos.x() < 0 || pos.y() < 0)
        return -1;
    const int c = pos.x() / m_cell;
    int r = 0;
    // Rows can differ by a pixel, so the row is found by walking the borders rather than by
    // dividing by m_cell; a y at or past the foot leaves r at m_rows.
    while (r < m_rows && pos.y() >= rowTop(r + 1))
        ++r;
    if (c >= Columns || r >= m_rows)
        return -1;
    return m_first + c + Columns * r;
}

QPoint CharacterGrid::cellCentre(int code) const
{
    const int k = code - m_first;
    const int r = k / Columns;
    // Example: first code 128, cell 20, code 145 gives k = 17, column 1, row 1, so x = 30 and y
    // lies midway between rowTop(1) and rowTop(2).
    return QPoint((k % Columns) * m_cell + m_cell / 2, (rowTop(r) + rowTop(r + 1)) / 2);
}

void CharacterGrid::setSelected(int code)
{
    m_selected = code;
    update();
}

void CharacterGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    const int k = m_selected - m_first;
    auto cellRect = [this](int c, int r) { return QRect(c * m_cell, rowTop(r), m_cell, rowTop(r + 1) - rowTop(r)); };
    // The highlight is only drawn for a code within the shown range, so -1 paints no cell.
    if (k >= 0 && k < Columns * m_rows)
        p.fillRect(cellRect(k % Columns, k / Columns), palette().color(QPalette::Highlight));
    p.setPen(palette().color(QPalette::Mid));
    for (int c = 0; c <= Columns; ++c)
        p.drawLine(c * m_cell, 0, c * m_cell, rowTop(m_rows));
    for (int r = 0; r <= m_rows; ++r)
        p.drawLine(0, rowTop(r), Columns * m_cell, rowTop(r));
    if (!m_characterOf)
        return;
    p.setFont(font());
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < Columns; ++c) {
            const int code = m_first + c + Columns * r;
            p.setPen(palette().color(code == m_selected ? QPalette::HighlightedText : QPalette::Text));
            p.drawText(cellRect(c, r), Qt::AlignCenter, m_characterOf(code));
        }
}

void CharacterGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // A release off the cells still emits, with -1; a double-click off the cells emits nothing.
    if (event->button() == Qt::LeftButton)
        emit released(codeAt(event->position().toPoint()));
}

void CharacterGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int code = codeAt(event->position().toPoint());
        if (code >= 0)
            emit doubleClicked(code);
    }
}

} // namespace qm
