#pragma once
// Lays its items out in order down a column, each at its size hint, and starts the next
// column when the next item would not fit the height; columns share the width left over.
// An item aligned to the bottom sits at the foot of its column. Hidden items take no room.

#include <QLayout>
#include <vector>

namespace varnel {

class ColumnFlowLayout : public QLayout {
  public:
    ColumnFlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing);
    ~ColumnFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

  private:
    struct Column {
        std::vector<QLayoutItem*> items;
        int width = 0;
        int height = 0;
    };
    // The columns the visible items fill within `height`.
    std::vector<Column> columns(int height) const;
    QSize extent(const std::vector<Column>& columns) const;

    std::vector<QLayoutItem*> items_;
    int hSpacing_;
    int vSpacing_;
};

}  // namespace varnel
