/*
 * Lists the forms of a folder and reads just enough of one to draw it: the direction from the
 * header and the corners of the front-side windows. It cuts the lines itself and does not build a
 * FormDefinition. boxPoints then turns one box at a time into points, using the direction that was
 * read along with the boxes.
 */
#include "formdef/preview.h"

#include <QDir>
#include <algorithm>
#include <cmath>

#include "text/folder.h"
#include "text/number.h"
#include "text/textfile.h"

namespace varnel {
namespace {

// The "="-ended values of a line; text after the last "=" is no value.
QStringList cutValues(const QString& line, int count) {
    // "1=2=3" gives only "1" and "2", so a result shorter than `count` tells the caller that
    // values are missing.
    QStringList values;
    qsizetype from = 0;
    while (values.size() < count) {
        const qsizetype end = line.indexOf(u'=', from);
        if (end < 0) break;
        values.append(line.mid(from, end - from));
        from = end + 1;
    }
    return values;
}

}  // namespace

QStringList formList(const QString& dir) {
    const QDir folder(dir.isEmpty() ? QStringLiteral(".") : dir);
    QStringList names;
    const QStringList entries =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QString& entry : entries) {
        const QString upper = entry.toUpper();
        if (!upper.endsWith(u".FMT")) continue;
        names.append(upper.left(upper.indexOf(u".FMT")));
    }
    return names;
}

std::optional<FormPreview> readFormPreview(const QString& dir, const QString& name) {
    const QString fileName = name + QStringLiteral(".fmt");
    // A name with a folder part would reach outside the program folder.
    if (name.contains(u'/') || name.contains(u'\\') || !folderHasFile(dir, fileName))
        return std::nullopt;
    FormPreview preview;
    const std::optional<QStringList> lines = readTextLines(folderEntry(dir, fileName));
    // The file exists at this point, so failing to read it gives an empty preview, not nullopt.
    if (!lines || lines->isEmpty()) return preview;
    const QStringList header = cutValues(lines->front(), 4);
    if (header.size() == 4) preview.direction = header[3];
    for (qsizetype i = 1; i < lines->size(); ++i) {
        const QString& line = (*lines)[i];
        if (line.isEmpty()) break;
        const QStringList values = cutValues(line, 4);
        // Back-side windows are passed over before the box limit is tested, so they do not use up
        // any of the 500 places.
        if (!values.isEmpty() && values[0].startsWith(u'/')) continue;
        if (values.size() < 4) continue;
        if (preview.boxes.size() >= 500) break;
        preview.boxes.push_back({textNumber(values[0]), textNumber(values[1]),
                                 textNumber(values[2]), textNumber(values[3])});
    }
    return preview;
}

namespace {

// A broken file can hold huge numbers; cells far off the picture are not visited, so the
// loops stay short, while the steps still start at x1 and y1.
double firstVisible(double from, double low) {
    // Moves up by whole steps to keep the fraction: from -10.5 with low -6 it adds 5 and starts at
    // -5.5.
    return from >= low ? from : from + std::ceil(low - from);
}

}  // namespace

std::vector<QPointF> boxPoints(const PreviewBox& box, const QString& direction, double widthTwips,
                               double heightTwips) {
    std::vector<QPointF> points;
    const bool turned = direction == u"T";
    // One cell beyond the edge is enough: a height of 2295 twips gives 76.5 + 1, so no line after
    // 77.5 is visited.
    const double lastLine = std::min(box.x2, heightTwips / kTwipsPerCell + 1);
    const double lastPosition = std::min(box.y2, widthTwips / kTwipsPerCell + 1);
    // The start at -6 suits the turned picture, where the 150 twips taken off equal five cells:
    // line -5 lands exactly on the bottom edge and lower ones fall outside.
    for (double x = firstVisible(box.x1, -6); x <= lastLine; x += 1) {
        for (double y = firstVisible(box.y1, -6); y <= lastPosition; y += 1) {
            if (turned)
                points.emplace_back(widthTwips - kTwipsPerCell * y - 150,
                                    heightTwips - kTwipsPerCell * x - 150);
            else
                points.emplace_back(kTwipsPerCell * y, kTwipsPerCell * x);
        }
    }
    return points;
}

}  // namespace varnel
