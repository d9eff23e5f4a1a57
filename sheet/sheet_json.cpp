/*
 * Builds the layout file by appending JSON text straight to one QByteArray. An ObjectWriter adds
 * members and their separators, while the helpers add the braces and brackets around them to the
 * same buffer, so the order of calls is the order of the output. Geometry values are passed on in
 * millimetres as they stand, and each side nests its own arrays of windows and bubbles.
 */
#include "sheet/sheet_json.h"

#include "formdef/json_writer.h"
#include "sheet/sheet_code.h"

namespace varnel::sheet {
namespace {

// Adds to the object the caller has open rather than opening one, so a timing bar's edges sit
// beside its line number.
void box(ObjectWriter& o, const BoxMm& b) {
    o.decimal("left", b.left);
    o.decimal("top", b.top);
    o.decimal("width", b.width);
    o.decimal("height", b.height);
}

// `i` is the index in SheetGeometry::corners and must be below 4; the names follow the order the
// painter relies on when it measures from corner 0 to corners 1 and 2.
QString cornerName(std::size_t i) {
    static const char* const names[] = {"topLeft", "topRight", "bottomLeft", "bottomRight"};
    return QString::fromLatin1(names[i]);
}

QString shapeName(CornerShape s) {
    switch (s) {
        case CornerShape::Square:
            return QStringLiteral("square");
        case CornerShape::Disc:
            return QStringLiteral("disc");
        case CornerShape::Frame:
            return QStringLiteral("frame");
        case CornerShape::Triangle:
            return QStringLiteral("triangle");
    }
    return {};
}

// An object on one line.
template <typename Fill>
void object(QByteArray& out, ObjectWriter& o, const char* name, Fill fill) {
    o.key(name);
    out.append('{');
    // A writer of its own starts without a separator, so the first member follows the brace
    // directly; `o` must not be used until the brace is closed.
    ObjectWriter inner(out, ", ");
    fill(inner);
    out.append('}');
}

// An array of objects, one a line.
template <typename Each>
void array(QByteArray& out, ObjectWriter& o, const char* name, std::size_t n, const char* indent,
           Each each) {
    o.key(name);
    out.append('[');
    for (std::size_t i = 0; i < n; ++i) {
        // The comma is written before each later item, so none trails after the last one, which
        // JSON forbids.
        out.append(i == 0 ? "\n" : ",\n").append(indent).append('{');
        ObjectWriter item(out, ", ");
        each(item, i);
        out.append('}');
    }
    // The closing bracket goes two spaces left of the items: an indent of 8 puts it at 6. Empty
    // arrays skip this and stay "[]". The indent needs at least two characters.
    if (n > 0) out.append('\n').append(indent, static_cast<qsizetype>(qstrlen(indent)) - 2);
    out.append(']');
}

}  // namespace

QByteArray sheetLayoutJson(const SheetGeometry& g, const SheetTexts& texts) {
    QByteArray out("{\n  ");
    ObjectWriter o(out, ",\n  ");
    o.text("format", QStringLiteral("varnel-sheet-layout"));
    o.number("version", kLayoutVersion);
    o.text("form", texts.formName);
    o.text("checksum", texts.checksum);
    o.text("exam", texts.exam);
    o.text("paper", paperName(g.paper));
    o.text("units", QStringLiteral("mm"));
    o.decimal("pageWidth", g.pageWidth);
    o.decimal("pageHeight", g.pageHeight);
    o.boolean("turned", g.turned);
    o.decimal("linePitch", g.linePitch);
    o.decimal("positionPitch", g.positionPitch);
    object(out, o, "bubble", [&](ObjectWriter& b) {
        b.text("shape", QStringLiteral("ellipse"));
        b.decimal("width", g.bubbleWidth);
        b.decimal("height", g.bubbleHeight);
    });
    object(out, o, "grid", [&](ObjectWriter& b) { box(b, g.grid); });
    array(out, o, "lines", g.lineY.size(), "    ", [&](ObjectWriter& item, std::size_t i) {
        item.number("line", static_cast<long long>(i + 1));
        item.decimal("y", g.lineY[i]);
    });
    array(out, o, "positions", g.positionX.size(), "    ", [&](ObjectWriter& item, std::size_t i) {
        item.number("position", static_cast<long long>(i + 1));
        item.decimal("x", g.positionX[i]);
    });
    array(out, o, "timingBars", g.timingBars.size(), "    ",
          [&](ObjectWriter& item, std::size_t i) {
              item.number("line", static_cast<long long>(i + 1));
              box(item, g.timingBars[i]);
          });
    array(out, o, "positionMarks", g.positionMarks.size(), "    ",
          [&](ObjectWriter& item, std::size_t i) {
              item.number("position", static_cast<long long>(i + 1));
              box(item, g.positionMarks[i]);
          });
    array(out, o, "cornerMarks", g.corners.size(), "    ", [&](ObjectWriter& item, std::size_t i) {
        item.text("corner", cornerName(i));
        item.text("shape", shapeName(g.corners[i].shape));
        box(item, g.corners[i].box);
    });
    object(out, o, "qr", [&](ObjectWriter& b) { box(b, g.qr); });
    array(out, o, "sides", g.sides.size(), "    ", [&](ObjectWriter& item, std::size_t s) {
        const SheetSide& side = g.sides[s];
        item.text("side", side.back ? QStringLiteral("B") : QStringLiteral("A"));
        item.number("page", static_cast<long long>(s + 1));
        // Built from the same four values as the painter's sideCode(), so the file holds the text
        // that the side's QR code carries.
        item.text("qrText", formatSheetCode({texts.formName, texts.checksum,
                                             side.back ? Side::Back : Side::Front, texts.exam}));
        // Takes `item`, not `o`, so that the array becomes a member of this side's object.
        array(out, item, "windows", side.windows.size(), "        ",
              [&](ObjectWriter& w, std::size_t i) {
                  const WindowArea& a = side.windows[i];
                  w.number("window", a.window);
                  w.text("name", a.name);
                  // Barcode is tested first, so `box` has no effect on such a window.
                  w.text("kind", a.kind == AreaKind::Barcode ? QStringLiteral("barcode")
                                 : a.box                     ? QStringLiteral("box")
                                                             : QStringLiteral("bubbles"));
                  box(w, a.area);
              });
        array(out, item, "bubbles", side.bubbles.size(), "        ",
              [&](ObjectWriter& b, std::size_t i) {
                  const Bubble& bubble = side.bubbles[i];
                  b.number("window", bubble.window);
                  b.number("line", bubble.line);
                  b.number("position", bubble.position);
                  // Only the centre is given; the size shared by the bubbles stands once under
                  // "bubble".
                  b.decimal("x", bubble.centre.x);
                  b.decimal("y", bubble.centre.y);
                  b.text("label", bubble.label);
              });
    });
    out.append("\n}\n");
    return out;
}

}  // namespace varnel::sheet
