#pragma once
// The printed answer sheet of the form as it is edited, drawn by the sheet's own renderer at
// the pane's width, the window in hand framed on it.

#include <QWidget>

#include "dizgen/designer.h"
#include "dizgen/sheet_output.h"

class QLabel;

namespace varnel::dizgen {

class SheetPane : public QWidget {
    Q_OBJECT
  public:
    SheetPane(Designer& designer, QWidget* parent = nullptr);
    void setSide(Side side);
    const DesignedSheet& sheet() const { return sheet_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void recompute();

    Designer& designer_;
    Side side_ = Side::Front;
    DesignedSheet sheet_;
};

}  // namespace varnel::dizgen
