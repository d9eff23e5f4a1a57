#pragma once
// The parts of page images the reader hands the window, as Qt pictures: the crop beside a
// question, the page of the sheet pane.

#include <QImage>
#include <QPixmap>

#include "device/operator.h"

class QPainter;
class QRectF;
class QWidget;

namespace varnel {

// The picture's grey pixels as an image of its own; null when it is empty or its pixels do
// not match its size.
QImage pictureImage(const PagePicture& picture);

// The crop beside a question on `where`'s screen, framed: at 96 dpi pixel for pixel (a crop
// of 8 pixels a millimetre shows a bubble about twice its printed size), larger in proportion
// on a screen of more dots an inch, and at most about half the screen; drawn at the screen's
// device pixel ratio.
// The picture's marks are outlined as the sheet pane outlines a doubtful mark.
QPixmap questionPixmap(const PagePicture& picture, const QWidget* where);

// The outline of a doubtful mark, round the bubble's box: a dashed orange square that leaves
// the pencil's own grey to be judged.
void drawDoubtfulOutline(QPainter& p, const QRectF& bubble);

}  // namespace varnel
