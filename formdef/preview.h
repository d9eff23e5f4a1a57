#pragma once
// The list of forms in the program folder and the small picture of a form's windows.

#include <QPointF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace varnel {

// Lines and positions of one front-side window, as the file gives them.
struct PreviewBox {
    double x1 = 0;
    double x2 = 0;
    double y1 = 0;
    double y2 = 0;
};

struct FormPreview {
    QString direction;              // fourth header value: "T" shows the form turned
    std::vector<PreviewBox> boxes;  // boxes[k - 1] is box k, front-side windows in file order
};

// The picture box of the preview, in twips.
inline constexpr double kPreviewWidthTwips = 1575;
inline constexpr double kPreviewHeightTwips = 2295;
// One line or position of a form is 30 twips on the picture.
inline constexpr double kTwipsPerCell = 30;

// Form names of `dir`: every "*.fmt" file (any case), cut before the first ".FMT" of its
// upper-cased name, in upper case.
QStringList formList(const QString& dir);

// The preview of the form `name` (without ".fmt") in `dir`, or nullopt when there is no such
// file. A file that fails part way gives the boxes read so far.
std::optional<FormPreview> readFormPreview(const QString& dir, const QString& name);

// The points, in twips from the picture's top left corner, that draw one box: every line
// from x1 to x2 and every position from y1 to y2. Turned by 180 degrees for direction "T".
std::vector<QPointF> boxPoints(const PreviewBox& box, const QString& direction,
                               double widthTwips = kPreviewWidthTwips,
                               double heightTwips = kPreviewHeightTwips);

}  // namespace varnel
