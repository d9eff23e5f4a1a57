#pragma once
// A picture area that keeps what is drawn into it: single points for the form preview, lines
// of text for the sheet display. It is kept at the screen's device pixel ratio, so that under
// Qt's scaling (Xft.dpi, QT_SCALE_FACTOR) points and text are drawn at the screen's own
// resolution instead of being blown up from one pixel a point.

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
    // Sets one point, in device pixels from the top left corner (the widget's size times
    // devicePixelRatioF()); points off the picture are ignored.
    void setPoint(int x, int y, const QColor& colour);
    // Prints lines from the top left corner, in the widget's font.
    void printLines(const QStringList& lines);
    // The picture, in device pixels.
    const QImage& image() const { return image_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QImage blankImage() const;

    QImage image_;
    QColor back_ = Qt::white;
};

}  // namespace varnel
