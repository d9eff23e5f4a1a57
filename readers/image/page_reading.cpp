/*
 * Takes a page from its file to a finished reading: registration gives the millimetre to pixel
 * mapping, the QR code tells form and side, and only then are that side's bubbles measured into
 * the grid. The doubtful windows are worked out from the filled grid, and barcodes come last. A
 * step that fails before the bubbles ends the reading with a reason and ok still false, keeping
 * what was found so far. What a page is read against comes in through PageExpect, whose form and
 * geometry pointers must be set.
 */
#include "image/page_reading.h"

#include <QFileInfo>
#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "image/bubble_level.h"
#include "image/doubtful_marks.h"
#include "image/page_codes.h"
#include "image/page_file.h"
#include "image/page_registration.h"

namespace varnel::image {
namespace {

// The crops beside a question: enough to see a pencil mark, small enough for any screen.
constexpr double kCropPxPerMm = 8;

// A window's cells with a margin round them: whole bubbles at the edges, the field's name
// printed above and the row numbers printed left of the first position.
sheet::BoxMm cropAround(const sheet::BoxMm& cells, const sheet::SheetGeometry& g) {
    const double left = std::max(0.0, cells.left - g.positionPitch / 2);
    const double top = std::max(0.0, cells.top - g.linePitch * 0.65);
    const double right = std::min(g.pageWidth, cells.right() + g.positionPitch / 4);
    const double bottom = std::min(g.pageHeight, cells.bottom() + g.linePitch / 4);
    return {left, top, right - left, bottom - top};
}

// Returns an empty text when the code fits, and only then writes `side`. The form's name is
// compared before the checksum, so a sheet of another form is reported as such and not as a
// changed version. Case is ignored in the name but not in the checksum.
QString checkCode(const QString& text, const PageExpect& e, sheet::Side& side) {
    const sheet::SheetCodeParse parsed = sheet::parseSheetCode(text);
    if (!parsed.code) return QStringLiteral("Karekod bu programın bir cevap kağıdının değil");
    const sheet::SheetCode& code = *parsed.code;
    if (code.form.compare(e.formName, Qt::CaseInsensitive) != 0)
        return QStringLiteral("Başka bir formun sayfası (form: %1)").arg(code.form);
    if (code.checksum != e.checksum)
        return QStringLiteral("Formun başka bir sürümünden basılmış sayfa (form dosyası değişmiş)");
    if (code.side == sheet::Side::Back && e.geometry->sides.size() < 2)
        return QStringLiteral("Formun arka yüzü yok");
    side = code.side;
    return {};
}

}  // namespace

PagePicture windowCrop(const cv::Mat& grey, const cv::Matx33d& mmToPx, const sheet::BoxMm& area,
                       double pxPerMm, const QString& caption, int longest) {
    PagePicture picture;
    picture.caption = caption;
    const double size = std::max(area.width, area.height) * pxPerMm;
    // An area 150 mm long at 8 pixels a millimetre would be 1200 pixels; with `longest` at 900 the
    // scale drops to 6 and the crop is 900 long.
    if (size > longest) pxPerMm *= longest / size;
    const int w = std::max(1, int(std::lround(area.width * pxPerMm)));
    const int h = std::max(1, int(std::lround(area.height * pxPerMm)));
    // Crop pixels to millimetres to image pixels: the crop is upright whatever the page was.
    const cv::Matx33d toMm(1 / pxPerMm, 0, area.left, 0, 1 / pxPerMm, area.top, 0, 0, 1);
    cv::Mat crop;
    // The matrix already leads from crop to image, which WARP_INVERSE_MAP tells OpenCV; without
    // the flag it would invert it first. Parts beyond the image's edge come out white.
    cv::warpPerspective(grey, crop, cv::Mat(mmToPx * toMm), cv::Size(w, h),
                        cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                        cv::Scalar(255));
    picture.width = crop.cols;
    picture.height = crop.rows;
    picture.grey.resize(qsizetype(crop.cols) * crop.rows);
    // Copied row by row into a buffer without padding, so row y starts at y * width.
    for (int y = 0; y < crop.rows; ++y)
        std::copy_n(crop.ptr<uchar>(y), crop.cols,
                    reinterpret_cast<uchar*>(picture.grey.data()) + qsizetype(y) * crop.cols);
    return picture;
}

PageReading readPageImage(const cv::Mat& grey, const PageExpect& e) {
    // Pages are read one a core (the read-ahead); OpenCV's own worker threads would only
    // fight them for the cores.
    static const bool oneThreadEach = [] {
        // The setting holds for the whole process. The static's initialiser runs it once, even
        // when several workers arrive together.
        cv::setNumThreads(1);
        return true;
    }();
    (void)oneThreadEach;
    PageReading out;
    const sheet::SheetGeometry& g = *e.geometry;
    const Registration r = registerPage(grey, g);
    if (!r.ok) {
        out.reason = r.reason;
        return out;
    }
    out.upsideDown = r.upsideDown;
    out.mmToPx = r.mmToPx;
    out.linesRead = r.linesFound;
    const std::optional<QString> qr = readSheetQr(grey, r, g.qr);
    if (!qr) {
        out.reason = QStringLiteral("Karekod okunamadı");
        return out;
    }
    out.reason = checkCode(*qr, e, out.side);
    if (!out.reason.isEmpty()) return out;

    const bool back = out.side == sheet::Side::Back;
    // Index 1 exists here because checkCode has refused a back page of a form with one side.
    const sheet::SheetSide& side = g.sides[back ? 1 : 0];
    for (const sheet::Bubble& b : side.bubbles) {
        const BubbleInk ink = bubbleInk(grey, r, b.centre, g.bubbleWidth, g.bubbleHeight);
        // Lines and positions count from 1 on the sheet and from 0 in the grid; the bubbles list
        // keeps the sheet's numbers.
        out.grid.set(b.position - 1, b.line - 1, ink.level);
        out.bubbles.push_back({b.window, b.line, b.position, ink.level});
    }
    const FormDefinition& form = *e.form;
    const int t = formThreshold(form);
    for (int i : doubtfulWindows(form, out.grid, t, back)) {
        const auto area = std::find_if(side.windows.begin(), side.windows.end(),
                                       [&](const sheet::WindowArea& a) { return a.window == i; });
        // A doubtful window without an area on this side is still reported, just without a
        // picture.
        DoubtfulWindow d;
        d.window = i;
        if (area != side.windows.end()) {
            const sheet::BoxMm crop = cropAround(area->area, g);
            d.picture = windowCrop(grey, r.mmToPx, crop, kCropPxPerMm, QString());
            // Taken from the finished picture because windowCrop may have shrunk it and rounds its
            // size. A crop 150 mm wide and 900 pixels across gives 6, so a bubble 3 mm from its
            // left edge is marked at pixel 18.
            const double k = d.picture.width / crop.width;
            for (const MarkCell& c : doubtfulCells(form, i, out.grid, t, back)) {
                const sheet::BoxMm b = g.bubbleBox(g.cellCentre(c.line, c.position));
                d.picture.marks.push_back(
                    {(b.left - crop.left) * k, (b.top - crop.top) * k, b.width * k, b.height * k});
            }
        }
        out.doubtful.push_back(std::move(d));
    }
    // A barcode that can't be read leaves no entry and doesn't fail the page.
    for (const sheet::WindowArea& a : side.windows)
        if (a.kind == sheet::AreaKind::Barcode)
            if (const auto code = readBarcodeIn(grey, r, a.frame))
                out.barcodes.emplace_back(a.window, *code);
    out.ok = true;
    return out;
}

PageReading readPageFile(const PageRef& ref, const PageExpect& expect) {
    const PageImage image = readPage(ref.file, ref.page);
    PageReading out;
    if (image.grey.empty()) {
        out.reason = image.error;
    } else {
        try {
            out = readPageImage(image.grey, expect);
        } catch (const cv::Exception&) {
            out = PageReading{};
            out.reason = QStringLiteral("Sayfa okunamadı");
        }
    }
    // Set last because the assignment from readPageImage replaces the whole reading; failed pages
    // need their file and page number too.
    out.ref = ref;
    return out;
}

}  // namespace varnel::image
