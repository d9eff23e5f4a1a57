#pragma once
// The data-file line a batch writes for a sample sheet: random answers or the answers typed
// (window by window, split by "|"), with a ruler and the window in hand marked.

#include <QWidget>

#include "dizgen/designer.h"
#include "dizgen/sample_line.h"

class QLabel;
class QLineEdit;

namespace varnel::dizgen {

class LinePreview : public QWidget {
    Q_OBJECT
  public:
    LinePreview(Designer& designer, QWidget* parent = nullptr);

    // The field separator of the program folder's settings.
    void setSeparator(const QString& separator);
    // New random answers.
    void shuffle();
    void focusAnswers();
    const SampleLine& sample() const { return sample_; }

  Q_SIGNALS:
    void placesChanged(const std::vector<FieldPlace>& places);

  private:
    void recompute();
    void render();

    Designer& designer_;
    QString separator_;
    unsigned seed_ = 1;
    bool typed_ = false;
    SampleLine sample_;
    QLineEdit* answers_;
    QLabel* line_;
    QLabel* note_;
};

}  // namespace varnel::dizgen
