#pragma once

#include <QStyledItemDelegate>

namespace qm {

class PairTableModel;

/// Paints the Table View's question and answer cells from the documents the model makes when a
/// cell is shown; the other columns are painted as plain items.
class PairCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    PairCellDelegate(PairTableModel* model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// Height of one line of the table's texts in every style the deck uses, padding included.
    int lineHeight() const;
    /// Height the rich cells of a row need at their columns' widths (at least one line).
    int rowHeight(int row, int questionWidth, int answerWidth) const;

private:
    PairTableModel* m_model;
};

} // namespace qm
