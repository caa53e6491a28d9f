#include "editor/CharacterGrid.h"

#include <QMouseEvent>
#include <QPainter>

namespace qm {

CharacterGrid::CharacterGrid(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setLayoutOf(m_rows, m_cell, m_first);
}

void CharacterGrid::setCharacterOf(std::function<QString(int)> characterOf)
{
    m_characterOf = std::move(characterOf);
    update();
}

void CharacterGrid::setLayoutOf(int rows, int cell, int firstCode)
{
    m_rows = rows;
    m_cell = cell;
    m_first = firstCode;
    setFixedSize(Columns * cell + 1, rows * cell + 1);
    update();
}

int CharacterGrid::codeAt(const QPoint& pos) const
{
    if (pos.x() < 0 || pos.y() < 0)
        return -1;
    const int c = pos.x() / m_cell;
    const int r = pos.y() / m_cell;
    if (c >= Columns || r >= m_rows)
        return -1;
    return m_first + c + Columns * r;
}

QPoint CharacterGrid::cellCentre(int code) const
{
    const int k = code - m_first;
    return QPoint((k % Columns) * m_cell + m_cell / 2, (k / Columns) * m_cell + m_cell / 2);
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
    if (k >= 0 && k < Columns * m_rows)
        p.fillRect(QRect((k % Columns) * m_cell, (k / Columns) * m_cell, m_cell, m_cell),
                   palette().color(QPalette::Highlight));
    p.setPen(palette().color(QPalette::Mid));
    for (int c = 0; c <= Columns; ++c)
        p.drawLine(c * m_cell, 0, c * m_cell, m_rows * m_cell);
    for (int r = 0; r <= m_rows; ++r)
        p.drawLine(0, r * m_cell, Columns * m_cell, r * m_cell);
    if (!m_characterOf)
        return;
    p.setFont(font());
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < Columns; ++c) {
            const int code = m_first + c + Columns * r;
            p.setPen(palette().color(code == m_selected ? QPalette::HighlightedText : QPalette::Text));
            p.drawText(QRect(c * m_cell, r * m_cell, m_cell, m_cell), Qt::AlignCenter, m_characterOf(code));
        }
}

void CharacterGrid::mouseReleaseEvent(QMouseEvent* event)
{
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
