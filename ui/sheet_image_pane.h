#pragma once
// The sheet pane: the page of the grid row the operator chose, as the reader of page images
// saw it, with every bubble it measured outlined by what it made of it (a read mark, a
// doubtful one, a blank), and zoom by the wheel, the keys (+, -, 0) and the buttons. A window
// of its own beside the main window; it never changes or removes a scan.

#include <QDialog>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <functional>
#include <vector>

#include "backend/reader_backend.h"

class QLabel;
class QTabBar;

namespace varnel {

// The page, zoomed by the wheel (about the pointer), by + and - and back to the whole page by
// 0; dragged to move about.
class PageView : public QGraphicsView {
  public:
    explicit PageView(QWidget* parent);
    void showPage(const SheetImage& page);
    // Device pixels a pixel of the page is shown as.
    double zoom() const;
    bool fitted() const { return fitted_; }
    void fit();
    void zoomBy(double factor);
    std::function<void()> onZoom;

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    double fitScale() const;

    QGraphicsScene scene_;
    bool fitted_ = true;
};

class SheetImagePane : public QDialog {
  public:
    explicit SheetImagePane(QWidget* parent);
    ~SheetImagePane() override;

    // Shows sheet `sira`'s pages (front, then back), the front fitted to the pane, without
    // taking the keys from the window.
    void showSheet(qint64 sira, std::vector<SheetImage> pages);

    qint64 sira() const { return sira_; }
    int side() const;
    void showSide(int side);
    const std::vector<SheetImage>& pages() const { return pages_; }
    PageView* view() const { return view_; }
    // Device pixels a pixel of the page is shown as.
    double zoom() const;
    bool fitted() const;

  private:
    void showPage();
    void updateZoomText();

    qint64 sira_ = 0;
    std::vector<SheetImage> pages_;
    QLabel* caption_ = nullptr;
    QTabBar* sides_ = nullptr;
    PageView* view_ = nullptr;
    QLabel* zoomText_ = nullptr;
    std::vector<QLabel*> legend_;
};

}  // namespace varnel
