#pragma once
// One side of the form as a grid of reading lines (down) by mark positions (across), its
// windows drawn on it. A window is drawn by dragging over free cells, moved by dragging it or
// with the arrow keys, and resized by its corner handle or with Shift and the arrow keys;
// everything snaps to the cells and stays inside the form's grid.

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <optional>

#include "dizgen/designer.h"

namespace varnel::dizgen {

// Lines (x) and positions (y) of a window, from 1, as in the form file.
struct CellSpan {
    int x1 = 1;
    int x2 = 1;
    int y1 = 1;
    int y2 = 1;
    bool operator==(const CellSpan&) const = default;
};

class FormGrid : public QWidget {
    Q_OBJECT
  public:
    FormGrid(Designer& designer, QWidget* parent = nullptr);

    void setSide(Side side);
    Side side() const { return side_; }

    // The widget point in the middle of a cell, and the cell under a point (nullopt off the
    // cells); for the tests and the mouse.
    QPoint cellCenter(int line, int position) const;
    std::optional<QPoint> cellAt(QPoint point) const;  // x: line, y: position
    int cellSize() const { return cell_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  Q_SIGNALS:
    // The window in hand wants its properties shown (a double click or Enter).
    void propertiesWanted();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    enum class Drag { None, Draw, Move, Resize };

    void layOut();
    QRect spanRect(const CellSpan& span) const;
    int extentLines() const;
    int extentPositions() const;
    // The window of this side under a cell, the last one drawn first; 0 for none.
    int windowAt(QPoint cell) const;
    bool onHandle(int window, QPoint point) const;
    CellSpan clamp(CellSpan span) const;
    void commit(const CellSpan& span);
    void moveSelected(int dLines, int dPositions, bool resize);
    void selectNext(bool forward);

    Designer& designer_;
    Side side_ = Side::Front;
    int cell_ = 16;
    int left_ = 30;  // room for the line numbers
    int top_ = 20;   // room for the position numbers

    Drag drag_ = Drag::None;
    QPoint pressCell_;
    CellSpan dragFrom_;
    CellSpan dragSpan_;
};

}  // namespace varnel::dizgen
