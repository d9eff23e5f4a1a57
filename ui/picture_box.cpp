/*
 * Draws into an image kept at device resolution and copies that image to the widget on each paint,
 * so a repaint loses nothing. Points address device pixels, while text is laid out in widget units
 * that the image's pixel ratio scales. Clearing makes a new blank image; a resize carries the old
 * content over.
 */
#include "ui/picture_box.h"

#include <QPainter>
#include <QResizeEvent>

namespace varnel {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage PictureBox::blankImage() const {
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(back_);
    return image;
}

void PictureBox::setBackColour(const QColor& colour) {
    back_ = colour;
    clear();
}

void PictureBox::clear() {
    image_ = blankImage();
    update();
}

void PictureBox::setPoint(int x, int y, const QColor& colour) {
    if (!image_.valid(x, y)) return;
    image_.setPixelColor(x, y, colour);
    const qreal ratio = image_.devicePixelRatio();
    // Rounded outwards to whole widget units: at ratio 2, point 5 covers 2.5 to 3, so unit 2 is
    // repainted.
    update(QRectF(x / ratio, y / ratio, 1 / ratio, 1 / ratio).toAlignedRect());
}

void PictureBox::printLines(const QStringList& lines) {
    QPainter painter(&image_);
    painter.setFont(font());
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font(), this);
    int y = metrics.ascent() + 2;
    for (const QString& line : lines) {
        painter.drawText(4, y, line);
        y += metrics.lineSpacing();
    }
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

void PictureBox::resizeEvent(QResizeEvent*) {
    // The old picture keeps its top left corner; what lies beyond a smaller size is cut off.
    QImage grown = blankImage();
    QPainter painter(&grown);
    painter.drawImage(0, 0, image_);
    painter.end();
    image_ = grown;
}

}  // namespace varnel
