#pragma once

// A row of widgets that continues on a further line when the width is too small for all of
// them, so that nothing is squeezed below its smallest size or cut off. Widgets added later
// (further buttons) simply join the row.

#include <QLayout>
#include <QList>

namespace qm::kit {

class FlowRow : public QLayout {
public:
    explicit FlowRow(QWidget* parent = nullptr, int spacing = 4);
    ~FlowRow() override;

    /// Adds widget; stretch > 0 lets it take a share of the room left on its line.
    void addWidget(QWidget* widget, int stretch = 0);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    QList<int> m_stretch;
    int m_spacing;
};

} // namespace qm::kit
