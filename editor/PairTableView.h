#pragma once

#include <QTableView>

namespace qm {

class PairCellDelegate;
class PairTableModel;

/// The editor's Table View: the pairs of the deck as rows, read only, a whole row selected at a
/// time. With one line per pair every row is one text line high; otherwise a row grows to its
/// question and answer, measured only when the row comes into sight.
class PairTableView : public QTableView {
    Q_OBJECT
public:
    explicit PairTableView(QWidget* parent = nullptr);

    PairTableModel* pairModel() const { return m_model; }
    PairCellDelegate* cellDelegate() const { return m_delegate; }

    /// Applies the model's font size and line option to the rows and columns (after a build, a
    /// font change or a change of the option).
    void applyLayout();
    /// Selects the row of pair pairNo and scrolls it to the top; a pair outside the table only
    /// clears the selection.
    void showPair(int pairNo);
    /// Gives the rows in sight the height of their content (rows grow with their content).
    void fitVisibleRows();
    /// Widths of the question and answer columns for the view's present width.
    void applyColumnWidths();

signals:
    /// The mouse button was released over a cell (never over the header).
    void cellReleased(Qt::KeyboardModifiers modifiers);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PairTableModel* m_model;
    PairCellDelegate* m_delegate;
    bool m_fitting = false;
    /// Rows whose height is their content's at the present widths and font.
    std::vector<bool> m_fitted;
};

} // namespace qm
