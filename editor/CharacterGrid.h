#pragma once

#include <QWidget>
#include <functional>

namespace qm {

/// A table of characters: 16 columns of square painted cells, no scroll bars, the cells filling
/// it. Cell (column c, row r) stands for code firstCode + c + 16 r; what it shows comes from a
/// mapping function (empty: a blank cell). It never takes the keyboard focus.
class CharacterGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int Columns = 16;

    explicit CharacterGrid(QWidget* parent = nullptr);
    void setCharacterOf(std::function<QString(int)> characterOf);
    /// rows of cell-sized columns; height, when given, is the grid's height, which the rows share
    /// (each a little taller than cell), so the cells fill the grid to its foot.
    void setLayoutOf(int rows, int cell, int firstCode, int height = 0);
    int rows() const { return m_rows; }
    int cellSize() const { return m_cell; }
    int firstCode() const { return m_first; }
    /// The code of the cell under pos, or -1 where no cell is.
    int codeAt(const QPoint& pos) const;
    QPoint cellCentre(int code) const;
    /// The highlighted cell (-1: none).
    void setSelected(int code);
    int selected() const { return m_selected; }

signals:
    /// A left-button release at code (-1 beside the cells).
    void released(int code);
    void doubleClicked(int code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    /// The top of row r (r = rows(): the foot of the last row).
    int rowTop(int r) const;

    std::function<QString(int)> m_characterOf;
    int m_rows = 8;
    int m_cell = 20;
    int m_first = 128;
    int m_selected = -1;
};

} // namespace qm
