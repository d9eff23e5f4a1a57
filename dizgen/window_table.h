#pragma once
// Every window of the form in file order, those the grid cannot draw among them, with where
// its field lies in the data-file line.

#include <QTableWidget>

#include "dizgen/designer.h"
#include "dizgen/sample_line.h"

namespace varnel::dizgen {

class WindowTable : public QTableWidget {
    Q_OBJECT
  public:
    WindowTable(Designer& designer, QWidget* parent = nullptr);
    void setPlaces(const std::vector<FieldPlace>& places);

  private:
    void refresh();
    void showSelection();

    Designer& designer_;
    std::vector<FieldPlace> places_;
    bool updating_ = false;
};

}  // namespace varnel::dizgen
