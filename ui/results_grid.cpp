/*
 * Lets Qt scroll and lay out first, then shifts the row header so that the row given by the scroll
 * bar's value starts at the top edge.
 */
#include "ui/results_grid.h"

#include <QHeaderView>
#include <QScrollBar>

namespace varnel {

ResultsGrid::ResultsGrid(QWidget* parent) : QTableView(parent) {
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

void ResultsGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dy) alignTopRow();
}

void ResultsGrid::updateGeometries() {
    QTableView::updateGeometries();
    alignTopRow();
}

void ResultsGrid::alignTopRow() {
    if (verticalScrollMode() != QAbstractItemView::ScrollPerItem || !model()) return;
    const int row = verticalScrollBar()->value();
    if (row < 0 || row >= model()->rowCount()) return;
    QHeaderView* rows = verticalHeader();
    if (rows->offset() == rows->sectionPosition(row)) return;
    rows->setOffsetToSectionPosition(row);
    // Moving the header's offset does not repaint the cells, so that is asked for here.
    viewport()->update();
}

}  // namespace varnel
