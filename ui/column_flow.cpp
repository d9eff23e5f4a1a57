/*
 * The size the layout asks for and the places it hands out come from the same pass, columns(),
 * which groups the visible items for a given height. extent() turns that grouping into a size with
 * margins for sizeHint(), and setGeometry() repeats it on the real rectangle before placing the
 * items. The item list owns its entries until takeAt() gives one up.
 */
#include "ui/column_flow.h"

#include <QWidget>
#include <algorithm>

namespace varnel {

ColumnFlowLayout::ColumnFlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), hSpacing_(horizontalSpacing), vSpacing_(verticalSpacing) {}

ColumnFlowLayout::~ColumnFlowLayout() {
    for (QLayoutItem* item : items_) delete item;
}

void ColumnFlowLayout::addItem(QLayoutItem* item) {
    items_.push_back(item);
}

int ColumnFlowLayout::count() const {
    return static_cast<int>(items_.size());
}

QLayoutItem* ColumnFlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* ColumnFlowLayout::takeAt(int index) {
    // An index past the end gives null, as in itemAt(); a taken item leaves the list, so the
    // destructor no longer deletes it.
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[static_cast<std::size_t>(index)];
    items_.erase(items_.begin() + index);
    return item;
}

std::vector<ColumnFlowLayout::Column> ColumnFlowLayout::columns(int height) const {
    std::vector<Column> out;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        // With height 100 and spacing 10, items of 40, 40 and 30 reach 40, then 90, then 130, so
        // the third opens a new column. An item taller than the height still gets a column.
        if (out.empty() ||
            (!out.back().items.empty() && out.back().height + vSpacing_ + hint.height() > height))
            out.emplace_back();
        Column& column = out.back();
        column.height += (column.items.empty() ? 0 : vSpacing_) + hint.height();
        column.width = std::max(column.width, hint.width());
        column.items.push_back(item);
    }
    return out;
}

QSize ColumnFlowLayout::extent(const std::vector<Column>& columns) const {
    int width = 0;
    int height = 0;
    for (const Column& c : columns) {
        width += (width ? hSpacing_ : 0) + c.width;
        height = std::max(height, c.height);
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize ColumnFlowLayout::sizeHint() const {
    // Before the first setGeometry() the rectangle is invalid, so the height counts as unlimited
    // and the items form a single column.
    const QRect now = geometry();
    const QMargins m = contentsMargins();
    return extent(columns(now.isValid() ? now.height() - m.top() - m.bottom() : QWIDGETSIZE_MAX));
}

QSize ColumnFlowLayout::minimumSize() const {
    return sizeHint();
}

void ColumnFlowLayout::setGeometry(const QRect& rect) {
    // Stores the rectangle that sizeHint() reads back through geometry().
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    std::vector<Column> cols = columns(area.height());
    if (cols.empty()) return;
    // The width left over goes to the columns in equal parts.
    const int spare = std::max(0, area.width() - (extent(cols).width() - contentsMargins().left() -
                                                  contentsMargins().right()));
    int x = area.left();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        Column& column = cols[i];
        // With 11 pixels spare and 3 columns, each gets 3 and the first two get one more, so the
        // whole 11 are used.
        column.width += spare / static_cast<int>(cols.size()) +
                        (static_cast<int>(i) < spare % static_cast<int>(cols.size()) ? 1 : 0);
        int top = area.top();
        // QRect::bottom() is the last row inside, hence the 1. Bottom items stack upwards, the
        // first in order lowest.
        int bottom = area.bottom() + 1;
        for (QLayoutItem* item : column.items) {
            const QSize hint = item->sizeHint();
            const int width = std::min(column.width, item->maximumSize().width());
            const int left = item->alignment() & Qt::AlignRight ? x + column.width - width : x;
            if (item->alignment() & Qt::AlignBottom) {
                bottom -= hint.height();
                item->setGeometry(QRect(left, bottom, width, hint.height()));
                bottom -= vSpacing_;
            } else {
                item->setGeometry(QRect(left, top, width, hint.height()));
                top += hint.height() + vSpacing_;
            }
        }
        x += column.width + hSpacing_;
    }
}

}  // namespace varnel
