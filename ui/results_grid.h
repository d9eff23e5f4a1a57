#pragma once
// The results grid. Scrolled by whole rows, its top row is never cut: Qt's table view aligns
// the last row with the bottom edge once the end is reached, which cuts the top row whenever
// the view is not a whole number of rows high. Here the top row starts at the top edge at
// every scroll position, and the space left over stays below the last row.

#include <QTableView>

namespace varnel {

class ResultsGrid : public QTableView {
  public:
    explicit ResultsGrid(QWidget* parent = nullptr);

  protected:
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

  private:
    void alignTopRow();
};

}  // namespace varnel
