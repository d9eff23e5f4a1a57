/*
 * Draws into an image held in memory, which paintEvent() copies to the widget, so the content
 * survives repaints. The drawing methods change the image and then ask for an update.
 */
#include "ui/picture_box.h"

#include <QPainter>
#include <QResizeEvent>

namespace varnel {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    // Qt does not erase the background first, so the image has to cover the whole widget;
    // resizeEvent() keeps the two the same size.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setBackColour(const QColor& colour) {
    back_ = colour;
    clear();
}

void PictureBox::clear() {
    if (image_.size() != size()) image_ = QImage(size(), QImage::Format_RGB32);
    image_.fill(back_);
    update();
}

void PictureBox::setPoint(int x, int y, const QColor& colour) {
    if (!image_.valid(x, y)) return;
    image_.setPixelColor(x, y, colour);
    update(x, y, 1, 1);
}

void PictureBox::printLines(const QStringList& lines) {
    QPainter painter(&image_);
    painter.setFont(font());
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font());
    // drawText() takes the baseline: with an ascent of 12 it lies at 14, which leaves two pixels
    // free above the first line.
    int y = metrics.ascent() + 2;
    for (const QString& line : lines) {
        painter.drawText(4, y, line);
        y += metrics.lineSpacing();
    }
    update();
}

QColor PictureBox::pointAt(int x, int y) const {
    return image_.valid(x, y) ? image_.pixelColor(x, y) : QColor();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    // Shrinking loses what is cut off: from 200 pixels wide to 100 and back, the right half
    // returns in the back colour.
    QImage grown(event->size(), QImage::Format_RGB32);
    grown.fill(back_);
    QPainter painter(&grown);
    painter.drawImage(0, 0, image_);
    painter.end();
    image_ = grown;
}

}  // namespace varnel
