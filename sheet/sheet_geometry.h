#pragma once
// Where everything of a form's printed answer sheet lies, in millimetres from the page's top
// left corner: the reading lines and positions, every bubble, the timing track, the position
// marks, the corner marks, the QR code and the header. Plain geometry, no drawing: the
// renderer paints from it, the layout file is written from it and an image reader places
// every bubble from it.

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "formdef/form.h"

namespace varnel::sheet {

struct PointMm {
    double x = 0;
    double y = 0;
};

struct BoxMm {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    double right() const { return left + width; }
    double bottom() const { return top + height; }
    PointMm centre() const { return {left + width / 2, top + height / 2}; }
    bool intersects(const BoxMm& o) const {
        return left < o.right() && o.left < right() && top < o.bottom() && o.top < bottom();
    }
    bool contains(const BoxMm& o) const {
        return o.left >= left && o.right() <= right() && o.top >= top && o.bottom() <= bottom();
    }
};

enum class Paper { A4, Letter };

struct SheetOptions {
    Paper paper = Paper::A4;
    // The two-sided paper option the sheet is read with: it decides which character some
    // bubbles of a turned form ("T") stand for. Empty: set when the form has back-side
    // windows.
    std::optional<bool> doubleSidedPaper;
};

// The four corner marks differ in shape, so that a page turned round is told from an
// upright one: a solid square top left, a solid disc top right, a square frame bottom left
// and a solid triangle bottom right (its right angle in the page's corner).
enum class CornerShape { Square, Disc, Frame, Triangle };

struct CornerMark {
    CornerShape shape;
    BoxMm box;
};

// How a bubble's label is printed: inside it, or as an initial or a number inside it with
// the labels spelt out beside the field's name.
enum class LabelStyle { Inside, Initials, Numbers };

struct Bubble {
    int window = 0;    // from 1
    int line = 0;      // reading line, from 1
    int position = 0;  // mark position, from 1
    PointMm centre;
    QString label;  // what the bubble stands for (a character, or a "~" list's label)
    QString mark;   // what is printed inside it
};

enum class AreaKind {
    Bubbles,  // windows read from their marks
    Barcode,  // "A" windows: the bar code is printed (or stuck) here
};

struct WindowArea {
    int window = 0;
    AreaKind kind = AreaKind::Bubbles;
    bool box = false;  // a "K" window: its bubbles are framed as one box
    BoxMm frame;       // the box's frame line, clear of its bubbles
    BoxMm area;        // every cell of the window, bubbles and the space between them
    QString name;      // the field's name, trimmed
    LabelStyle labels = LabelStyle::Inside;
    QStringList legend;  // for Initials and Numbers: "K Kız", "1 Çok İyi", ...
    // Question numbers of the rows, for windows of one character per line: the line, and
    // the number printed beside it.
    std::vector<std::pair<int, int>> rowNumbers;
};

struct SheetSide {
    bool back = false;
    std::vector<WindowArea> windows;
    std::vector<Bubble> bubbles;  // in window order, then in each decoder's cell order
};

struct SheetGeometry {
    Paper paper = Paper::A4;
    double pageWidth = 0;
    double pageHeight = 0;
    bool turned = false;  // a form laid out reversed ("T"): line 1 is at the bottom
    int lines = 0;        // reading lines of the form (the timing track's bars)
    int positions = 0;    // mark positions of the grid: 1 to the highest any window uses
    double linePitch = 0;
    double positionPitch = 0;
    std::vector<double> lineY;      // lineY[l - 1]: centre of reading line l
    std::vector<double> positionX;  // positionX[p - 1]: centre of position p
    double bubbleWidth = 0;
    double bubbleHeight = 0;
    double labelSize = 0;              // height of the type inside the bubbles
    std::vector<BoxMm> timingBars;     // timingBars[l - 1]: the bar of line l
    std::vector<BoxMm> positionMarks;  // positionMarks[p - 1]
    std::vector<CornerMark> corners;   // top left, top right, bottom left, bottom right
    BoxMm qr;                          // the QR code's modules, without its quiet zone
    BoxMm header;                      // title, instructions and the marking examples
    BoxMm grid;                        // the cells of every line and position
    std::vector<SheetSide> sides;      // front; back when the form has back-side windows

    PointMm cellCentre(int line, int position) const {
        return {positionX.at(static_cast<std::size_t>(position - 1)),
                lineY.at(static_cast<std::size_t>(line - 1))};
    }
    BoxMm bubbleBox(const PointMm& centre) const {
        return {centre.x - bubbleWidth / 2, centre.y - bubbleHeight / 2, bubbleWidth, bubbleHeight};
    }
};

struct SheetLayout {
    std::optional<SheetGeometry> sheet;
    QString error;  // Turkish: what does not fit, when sheet is empty
};

// The sheet of a form. Refused when a window that is read lies outside the form's reading
// lines or the 48 positions, when the lines or positions do not fit the page at a legible
// pitch, or when no window is read from the sheet.
SheetLayout layoutSheet(const FormDefinition& form, const SheetOptions& options = {});

// Page size in millimetres.
PointMm paperSize(Paper paper);

// The name a layout file and the command line give a paper: "A4", "Letter".
QString paperName(Paper paper);

}  // namespace varnel::sheet
