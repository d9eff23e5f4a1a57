#pragma once
// The form's first line: its reading lines and positions, the mark threshold, the direction,
// and the characters written for a row of several marks and for an empty row.

#include <QWidget>

#include "dizgen/designer.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace varnel::dizgen {

class HeaderPanel : public QWidget {
    Q_OBJECT
  public:
    HeaderPanel(Designer& designer, QWidget* parent = nullptr);
    void focusFirst();

  private:
    void refresh();
    void edit();

    Designer& designer_;
    bool updating_ = false;
    QSpinBox* lines_;
    QSpinBox* positions_;
    QSpinBox* threshold_;
    QLabel* thresholdMeaning_;
    QComboBox* direction_;
    QLineEdit* multi_;
    QLineEdit* blank_;
};

}  // namespace varnel::dizgen
