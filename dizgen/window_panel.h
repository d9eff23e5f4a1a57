#pragma once
// The properties of the window in hand, each with what it means to the reading program, and
// what the record check and the data file will make of the window.

#include <QWidget>
#include <vector>

#include "dizgen/designer.h"
#include "dizgen/sample_line.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace varnel::dizgen {

class WindowPanel : public QWidget {
    Q_OBJECT
  public:
    WindowPanel(Designer& designer, QWidget* parent = nullptr);

    // Where each window's field lies in the sample sheet's data-file line.
    void setPlaces(const std::vector<FieldPlace>& places);
    // Puts the focus on the window's name.
    void focusName();

  private:
    void refresh();
    void edit(int field, void (*change)(WindowFields&, const WindowPanel&));
    QLineEdit* lineEdit(const QString& name);
    QSpinBox* spinBox(const QString& name);

    Designer& designer_;
    std::vector<FieldPlace> places_;
    bool updating_ = false;

    QLabel* title_;
    QWidget* editor_;
    QWidget* rawEditor_;
    QLineEdit* rawLine_;
    QSpinBox* x1_;
    QSpinBox* x2_;
    QSpinBox* y1_;
    QSpinBox* y2_;
    QComboBox* layout_;
    QLabel* layoutMeaning_;
    QComboBox* pitch_;
    QLineEdit* cozx_;
    QLabel* cozxMeaning_;
    QComboBox* kind_;
    QLineEdit* code_;
    QLabel* codeMeaning_;
    QLineEdit* name_;
    QLineEdit* min_;
    QLineEdit* max_;
    QCheckBox* back_;
    QLabel* derived_;
};

}  // namespace varnel::dizgen
