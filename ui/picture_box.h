#pragma once
// A picture area that keeps what is drawn into it: single points for the form preview, lines
// of text for the sheet display.

#include <QColor>
#include <QImage>
#include <QWidget>

namespace varnel {

class PictureBox : public QWidget {
  public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setBackColour(const QColor& colour);
    // Empties the picture to its back colour.
    void clear();
    // Sets one point, in pixels from the top left corner; points off the picture are ignored.
    void setPoint(int x, int y, const QColor& colour);
    // Prints lines from the top left corner, in the widget's font.
    void printLines(const QStringList& lines);
    QColor pointAt(int x, int y) const;
    const QImage& image() const { return image_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QImage image_;
    QColor back_ = Qt::white;
};

}  // namespace varnel
