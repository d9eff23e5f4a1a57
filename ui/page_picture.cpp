/*
 * Turns grey page pixels into Qt pictures. The question crop is built from the checked image,
 * sized for the screen it will appear on, then given a border and its marks. The outline drawing
 * stands apart so that the sheet pane can draw the same square.
 */
#include "ui/page_picture.h"

#include <QPainter>
#include <QPen>
#include <QScreen>
#include <QWidget>

namespace varnel {

QImage pictureImage(const PagePicture& picture) {
    if (picture.empty() || picture.grey.size() != qsizetype(picture.width) * picture.height)
        return {};
    // The row length is passed because QImage otherwise expects rows padded to four bytes. This
    // image only refers to the picture's buffer; the copy below lets the result outlive it.
    const QImage rows(reinterpret_cast<const uchar*>(picture.grey.constData()), picture.width,
                      picture.height, picture.width, QImage::Format_Grayscale8);
    return rows.copy();
}

QPixmap questionPixmap(const PagePicture& picture, const QWidget* where) {
    const QImage image = pictureImage(picture);
    if (image.isNull()) return {};
    const QScreen* screen = where->screen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    const QSize room = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    QSizeF size = QSizeF(image.size()) * (dpi / 96.0);
    const QSizeF limit(room.width() * 0.45, room.height() * 0.55);
    if (size.width() > limit.width() || size.height() > limit.height())
        size.scale(limit, Qt::KeepAspectRatio);
    const qreal ratio = where->devicePixelRatioF();
    // Device pixels from here on: 300 x 100 at ratio 2 gives 600 x 200 and a pixmap of 602 x 202,
    // the extra pixel on each side being the border. The ratio is set on the pixmap after
    // painting, or the painter would scale these coordinates again.
    const QSize pixels = (size * ratio).toSize().expandedTo(QSize(1, 1));
    QPixmap pixmap(pixels + QSize(2, 2));
    pixmap.fill(QColor(96, 96, 96));
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(QPoint(1, 1), pixels), image);
        p.setRenderHint(QPainter::Antialiasing);
        const double kx = pixels.width() / double(image.width());
        const double ky = pixels.height() / double(image.height());
        for (const PictureMark& b : picture.marks)
            drawDoubtfulOutline(p, QRectF(1 + b.x * kx, 1 + b.y * ky, b.width * kx, b.height * ky));
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

void drawDoubtfulOutline(QPainter& p, const QRectF& bubble) {
    QPen pen(QColor(255, 110, 0));
    // Cosmetic, so the line keeps its width at any zoom of the sheet pane.
    pen.setCosmetic(true);
    pen.setWidthF(3);
    pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(bubble.adjusted(-3, -3, 3, 3));
}

}  // namespace varnel
