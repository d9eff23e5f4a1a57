#include "image/page_registration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace varnel::image {
namespace {

using sheet::BoxMm;
using sheet::CornerShape;
using sheet::PointMm;

// The paper's white is the brightest grey within this distance: wider than anything printed
// solid but the QR code, narrower than the light's fall across a photo.
constexpr double kWhiteSpanMm = 11;
// A mapping fits when this share of the track's bars, gaps and position marks lie where it
// puts them.
constexpr double kFits = 0.9;
// A rough mapping worth straightening puts this share of the bars and marks on print.
constexpr double kRoughHits = 0.3;

struct Blob {
    cv::Point2d centre;  // of its pixels, in the search image
    double size = 0;     // the square root of its box's area
    double fill = 0;     // its pixels over its box
    int corner = 0;      // the image's corner it was found in: 0-3 as the sheet's corners
};

cv::Point2d apply(const cv::Matx33d& h, const cv::Point2d& p) {
    const cv::Vec3d v = h * cv::Vec3d(p.x, p.y, 1);
    return {v[0] / v[2], v[1] / v[2]};
}

// The centre of a corner mark's pixels, in millimetres: the triangle's lies a third of the way
// in from its right angle.
PointMm markCentroid(const sheet::CornerMark& m) {
    if (m.shape == CornerShape::Triangle)
        return {m.box.left + 2 * m.box.width / 3, m.box.top + 2 * m.box.height / 3};
    return m.box.centre();
}

struct Search {
    cv::Mat small;  // the image shrunk by `shrink`
    cv::Mat dark;   // its pixels darker than half the paper's white
    int shrink = 1;
    std::vector<Blob> blobs;
    double darkShare = 0;  // of the image's middle
    double pxPerMm = 0;    // the first guess of the scale, in search pixels
};

// Half the image's size, each pixel the mean of four (OpenCV's fast path).
cv::Mat halved(const cv::Mat& m) {
    const cv::Size size(m.cols / 2, m.rows / 2);
    cv::Mat out;
    cv::resize(m(cv::Rect(0, 0, size.width * 2, size.height * 2)), out, size, 0, 0, cv::INTER_AREA);
    return out;
}

// The compact dark blobs of a corner mark's size in a part of the search image.
void findBlobs(const cv::Mat& dark, const cv::Rect& part, int corner, double expect,
               std::vector<Blob>& blobs) {
    // The part's edges inside the image cut what lies across them; the image's own edges
    // may touch a mark a photo took whole, and one cut deeper fails its shape.
    const int innerLeft = part.x > 0 ? 0 : -1, innerTop = part.y > 0 ? 0 : -1;
    const int innerRight = part.x + part.width < dark.cols ? part.width : part.width + 1;
    const int innerBottom = part.y + part.height < dark.rows ? part.height : part.height + 1;
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(dark(part), labels, stats, centroids, 8, CV_32S);
    for (int i = 1; i < n; ++i) {
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT), y = stats.at<int>(i, cv::CC_STAT_TOP);
        const int bw = stats.at<int>(i, cv::CC_STAT_WIDTH),
                  bh = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        if (x == innerLeft || y == innerTop || x + bw >= innerRight || y + bh >= innerBottom)
            continue;
        const double size = std::sqrt(double(bw) * bh);
        const double aspect = double(std::max(bw, bh)) / std::max(1, std::min(bw, bh));
        const double fill = double(stats.at<int>(i, cv::CC_STAT_AREA)) / (double(bw) * bh);
        if (size < 0.55 * expect || size > 1.7 * expect || aspect > 1.35 || fill < 0.38) continue;
        blobs.push_back({{part.x + centroids.at<double>(i, 0), part.y + centroids.at<double>(i, 1)},
                         size,
                         fill,
                         corner});
    }
}

// The image shrunk by halves to at most 3 pixels a millimetre (a corner mark is still a dozen
// pixels across), the paper's white (about a pixel a millimetre: the brightest grey around,
// smoothed), the dark pixels, and the blobs of a corner mark's size in the image's corners,
// where the marks are on any page the scanner or the camera took whole.
Search search(const cv::Mat& grey, double pxPerMm, double markMm, Registration& r) {
    Search s;
    s.small = grey;
    while (pxPerMm / s.shrink > 3 && s.small.cols >= 64 && s.small.rows >= 64) {
        s.small = halved(s.small);
        s.shrink *= 2;
    }
    const double smallPxPerMm = pxPerMm / s.shrink;
    s.pxPerMm = smallPxPerMm;
    cv::Mat coarse = s.small;
    int coarseShrink = s.shrink;
    while (pxPerMm / coarseShrink > 1.5 && coarse.cols >= 32 && coarse.rows >= 32) {
        coarse = halved(coarse);
        coarseShrink *= 2;
    }
    r.whiteStep = coarseShrink;
    const int k = std::max(3, int(std::lround(kWhiteSpanMm * pxPerMm / coarseShrink)) | 1);
    cv::dilate(coarse, r.white, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k)));
    cv::blur(r.white, r.white, cv::Size(k, k));
    cv::max(r.white, 1, r.white);

    cv::Mat half;
    cv::resize(r.white, half, s.small.size(), 0, 0, cv::INTER_LINEAR);
    half.convertTo(half, CV_8U, 0.5);
    s.dark = s.small < half;
    const cv::Rect middle(s.small.cols / 6, s.small.rows / 6, s.small.cols * 2 / 3,
                          s.small.rows * 2 / 3);
    s.darkShare = double(cv::countNonZero(s.dark(middle))) / middle.area();
    const int w = s.small.cols * 3 / 10, h = s.small.rows / 5;
    const double expect = markMm * smallPxPerMm;
    const cv::Rect parts[] = {cv::Rect(0, 0, w, h), cv::Rect(s.small.cols - w, 0, w, h),
                              cv::Rect(0, s.small.rows - h, w, h),
                              cv::Rect(s.small.cols - w, s.small.rows - h, w, h)};
    for (int corner = 0; corner < 4; ++corner)
        findBlobs(s.dark, parts[corner], corner, expect, s.blobs);
    return s;
}

// The indices of the blobs of an image corner most extreme towards it, most extreme first.
std::vector<int> extremes(const std::vector<Blob>& blobs, int corner, std::size_t count) {
    const double dx = corner % 2 ? 1 : -1, dy = corner / 2 ? 1 : -1;
    std::vector<int> order;
    for (std::size_t i = 0; i < blobs.size(); ++i)
        if (blobs[i].corner == corner) order.push_back(int(i));
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return blobs[std::size_t(a)].centre.x * dx + blobs[std::size_t(a)].centre.y * dy >
               blobs[std::size_t(b)].centre.x * dx + blobs[std::size_t(b)].centre.y * dy;
    });
    if (order.size() > count) order.resize(count);
    return order;
}

bool darkAt(const cv::Mat& dark, const cv::Point2d& p) {
    // Also false for a point that is not a number (a degenerate mapping of a garbled page).
    if (!(p.x > -0.5 && p.y > -0.5 && p.x < dark.cols - 0.5 && p.y < dark.rows - 0.5)) return false;
    const int x = int(std::lround(p.x)), y = int(std::lround(p.y));
    if (x < 0 || y < 0 || x >= dark.cols || y >= dark.rows) return false;
    return dark.at<uchar>(y, x) != 0;
}

// How well a mapping of the sheet onto the search image puts the timing track and the
// position marks on dark pixels and their gaps on light ones: the share that fit.
double trackFit(const Search& s, const cv::Matx33d& h, const sheet::SheetGeometry& g) {
    int good = 0, all = 0;
    for (std::size_t i = 0; i < g.timingBars.size(); ++i) {
        const BoxMm& b = g.timingBars[i];
        ++all;
        good += darkAt(s.dark, apply(h, {b.centre().x, b.centre().y})) ? 1 : 0;
        if (i + 1 < g.timingBars.size()) {
            const double gap = (b.bottom() + g.timingBars[i + 1].top) / 2;
            ++all;
            good += darkAt(s.dark, apply(h, {b.centre().x, gap})) ? 0 : 1;
        }
    }
    for (const BoxMm& b : g.positionMarks) {
        ++all;
        good += darkAt(s.dark, apply(h, {b.centre().x, b.centre().y})) ? 1 : 0;
    }
    return all ? double(good) / all : 0;
}

double scaleAt(const cv::Matx33d& h, const PointMm& c) {
    const cv::Point2d a = apply(h, {c.x, c.y}), b = apply(h, {c.x + 1, c.y}),
                      d = apply(h, {c.x, c.y + 1});
    return (cv::norm(b - a) + cv::norm(d - a)) / 2;
}

// The share of the track's bars and the position marks a mapping puts on dark pixels: how
// near a rough mapping comes.
double markHits(const Search& s, const cv::Matx33d& h, const sheet::SheetGeometry& g) {
    int good = 0;
    for (const BoxMm& b : g.timingBars)
        good += darkAt(s.dark, apply(h, {b.centre().x, b.centre().y})) ? 1 : 0;
    for (const BoxMm& b : g.positionMarks)
        good += darkAt(s.dark, apply(h, {b.centre().x, b.centre().y})) ? 1 : 0;
    return double(good) / double(g.timingBars.size() + g.positionMarks.size());
}

struct Placement {
    cv::Matx33d h;  // millimetres to search pixels
    bool upsideDown = false;
    double fit = 0;
    double hits = 0;
    std::array<bool, 4> corners{};  // the sheet's corners the mapping went through
    bool plausible = false;         // its scale is near the first guess everywhere
};

// The sheet's corners k (0-3) seen at the blobs `seen[k]` (-1: not seen), the page upright or
// turned: the mapping through them and how well the track fits it. Three corners give an
// affine mapping, which the track's bars then straighten.
Placement place(const Search& s, const sheet::SheetGeometry& g, const std::array<int, 4>& seen,
                bool upsideDown) {
    std::vector<cv::Point2f> mm, px;
    for (int k = 0; k < 4; ++k) {
        const int blob = seen[std::size_t(upsideDown ? 3 - k : k)];
        if (blob < 0) continue;
        const PointMm m = markCentroid(g.corners[std::size_t(k)]);
        mm.emplace_back(float(m.x), float(m.y));
        const cv::Point2d c = s.blobs[std::size_t(blob)].centre;
        px.emplace_back(float(c.x), float(c.y));
    }
    Placement p;
    for (int k = 0; k < 4; ++k)
        p.corners[std::size_t(k)] = seen[std::size_t(upsideDown ? 3 - k : k)] >= 0;
    p.upsideDown = upsideDown;
    if (mm.size() == 4) {
        p.h = cv::getPerspectiveTransform(mm, px);
    } else {
        const cv::Mat a = cv::getAffineTransform(mm.data(), px.data());
        p.h = cv::Matx33d(a.at<double>(0, 0), a.at<double>(0, 1), a.at<double>(0, 2),
                          a.at<double>(1, 0), a.at<double>(1, 1), a.at<double>(1, 2), 0, 0, 1);
    }
    // A mapping that shrinks or grows the sheet far from the first guess anywhere is no
    // sheet's: four blobs of which one is not a corner mark.
    for (const PointMm& at :
         {PointMm{0, 0}, PointMm{g.pageWidth, 0}, PointMm{0, g.pageHeight},
          PointMm{g.pageWidth, g.pageHeight}, PointMm{g.pageWidth / 2, g.pageHeight / 2}}) {
        const double scale = scaleAt(p.h, at) / s.pxPerMm;
        if (!(scale > 0.6 && scale < 1.6)) return p;
    }
    p.plausible = true;
    p.fit = trackFit(s, p.h, g);
    p.hits = markHits(s, p.h, g);
    return p;
}

// The corner marks are the compact blobs farthest out towards the image's corners: a few
// candidates each way, the first mapping whose track lies where the sheet has it. When no
// four fit, one corner may be missing (out of a photo, or covered). Without a mapping that
// fits, the few best rough ones, best first, for the bars to straighten.
std::vector<Placement> findCorners(const Search& s, const sheet::SheetGeometry& g) {
    constexpr std::size_t kTries = 3;
    const std::array<std::vector<int>, 4> candidates = {
        extremes(s.blobs, 0, kTries), extremes(s.blobs, 1, kTries), extremes(s.blobs, 2, kTries),
        extremes(s.blobs, 3, kTries)};
    std::vector<Placement> rough;
    const auto consider = [&](const std::array<int, 4>& seen) {
        for (int k = 0; k < 4; ++k)
            for (int j = k + 1; j < 4; ++j)
                if (seen[std::size_t(k)] >= 0 && seen[std::size_t(k)] == seen[std::size_t(j)])
                    return false;
        for (bool turned : {false, true}) {
            const Placement p = place(s, g, seen, turned);
            if (p.fit >= kFits) {
                rough = {p};
                return true;
            }
            // Through three corners of a photo the mapping may miss every bar and still lead
            // the walk along the track from the corner it went through.
            const bool three = std::count(seen.begin(), seen.end(), -1) == 1;
            if (p.hits >= kRoughHits || (three && p.plausible)) rough.push_back(p);
        }
        return false;
    };
    for (int a : candidates[0])
        for (int b : candidates[1])
            for (int c : candidates[2])
                for (int d : candidates[3])
                    if (consider({a, b, c, d})) return rough;
    for (int missing = 0; missing < 4; ++missing) {
        std::array<int, 4> seen{};
        const auto pick = [&](auto&& self, int k) -> bool {
            if (k == 4) return consider(seen);
            if (k == missing) {
                seen[std::size_t(k)] = -1;
                return self(self, k + 1);
            }
            for (int blob : candidates[std::size_t(k)]) {
                seen[std::size_t(k)] = blob;
                if (self(self, k + 1)) return true;
            }
            return false;
        };
        if (pick(pick, 0)) return rough;
    }
    std::sort(rough.begin(), rough.end(),
              [](const Placement& x, const Placement& y) { return x.hits > y.hits; });
    if (rough.size() > 4) rough.resize(4);
    return rough;
}

// The weighted centre of the print inside a box of the sheet, in image pixels; none when too
// little of it is dark.
std::optional<cv::Point2d> printCentre(const cv::Mat& grey, const Registration& r,
                                       const cv::Matx33d& h, const BoxMm& box, double margin) {
    const BoxMm grown{box.left - margin, box.top - margin, box.width + 2 * margin,
                      box.height + 2 * margin};
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (const auto& [x, y] : {std::pair{grown.left, grown.top},
                               {grown.right(), grown.top},
                               {grown.left, grown.bottom()},
                               {grown.right(), grown.bottom()}}) {
        const cv::Point2d p = apply(h, {x, y});
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x),
        y1 = std::max(y1, p.y);
    }
    // Off the image, or not a number under a degenerate mapping.
    if (!(x0 < grey.cols && y0 < grey.rows && x1 >= 0 && y1 >= 0)) return std::nullopt;
    const int ix0 = int(std::floor(std::max(0.0, x0))), iy0 = int(std::floor(std::max(0.0, y0)));
    const int ix1 = int(std::min(double(grey.cols - 1), std::ceil(x1)));
    const int iy1 = int(std::min(double(grey.rows - 1), std::ceil(y1)));
    if (ix1 <= ix0 || iy1 <= iy0) return std::nullopt;
    const double white = r.whiteAt(apply(h, {box.centre().x, box.centre().y}));
    // Darker than halfway to the print's black.
    const int ink = int(white * (1 - 0.5 * (1 - r.blackRatio)));
    const double scale = 1 / (white * (1 - r.blackRatio));
    double sw = 0, sx = 0, sy = 0;
    int count = 0;
    for (int y = iy0; y <= iy1; ++y) {
        const uchar* row = grey.ptr<uchar>(y);
        for (int x = ix0; x <= ix1; ++x) {
            if (row[x] > ink) continue;
            const double d = std::min(1.0, (white - row[x]) * scale);
            sw += d, sx += d * x, sy += d * y;
            ++count;
        }
    }
    const double expected = box.width * box.height * r.pxPerMm * r.pxPerMm;
    if (count < 0.4 * expected || count > 2.5 * expected || sw <= 0) return std::nullopt;
    return cv::Point2d(sx / sw, sy / sw);
}

// Whether the image shows a box of the sheet grown by `marginMm` whole, where `h` puts it.
bool wholeInImage(const cv::Mat& grey, const cv::Matx33d& h, const BoxMm& b, double marginMm) {
    const cv::Rect image(0, 0, grey.cols, grey.rows);
    for (const auto& [x, y] : {std::pair{b.left - marginMm, b.top - marginMm},
                               {b.right() + marginMm, b.top - marginMm},
                               {b.left - marginMm, b.bottom() + marginMm},
                               {b.right() + marginMm, b.bottom() + marginMm}})
        if (!image.contains(cv::Point(apply(h, {x, y})))) return false;
    return true;
}

// Whether every corner mark the image shows whole lies where the mapping puts it. The track
// and the position marks run along two edges only: a mapping fitted to them alone (a corner
// out of the photo, another blob taken for it) may still be millimetres out at the far
// corner, where the bubbles would be read in the wrong place.
bool cornersWhereMapped(const cv::Mat& grey, const Registration& r, const sheet::SheetGeometry& g) {
    constexpr double kMarginMm = 1, kOffMm = 0.7;
    for (const sheet::CornerMark& m : g.corners) {
        const BoxMm& b = m.box;
        if (!wholeInImage(grey, r.mmToPx, b, kMarginMm)) continue;
        const PointMm centroid = markCentroid(m);
        const std::optional<cv::Point2d> c = printCentre(grey, r, r.mmToPx, b, kMarginMm);
        if (!c || cv::norm(*c - apply(r.mmToPx, {centroid.x, centroid.y})) >
                      std::max(2.0, kOffMm * r.pxPerMm))
            return false;
    }
    return true;
}

// Every bar of the track and every position mark found near where `h` puts it (or, in
// `found`, already), the corner marks beside them, and the bars' black.
struct Fitted {
    std::vector<cv::Point2f> mm, px;
    int bars = 0, lines = 0;
    std::vector<double> blacks;
};

using Found = std::vector<std::optional<cv::Point2d>>;

// A corner mark weighs as much as a few bars: the bars and the position marks lie on two
// lines, and a homography fitted to them alone may be far out at the opposite corner while
// keeping every bar within the fit's tolerance.
void addCorner(Fitted& f, const PointMm& mm, const cv::Point2d& px) {
    constexpr int kCornerWeight = 8;
    for (int k = 0; k < kCornerWeight; ++k) {
        f.mm.emplace_back(float(mm.x), float(mm.y));
        f.px.emplace_back(float(px.x), float(px.y));
    }
}

Fitted fitMarks(const cv::Mat& grey, const Registration& r, const cv::Matx33d& h,
                const sheet::SheetGeometry& g, Found bars = {}, Found marks = {}) {
    Fitted f;
    const auto fit = [&](const BoxMm& box, std::optional<cv::Point2d> c) {
        if (!c) c = printCentre(grey, r, h, box, 0.8);
        if (!c) return;
        f.mm.emplace_back(float(box.centre().x), float(box.centre().y));
        f.px.emplace_back(float(c->x), float(c->y));
        ++f.bars;
        const double half = std::max(1.0, 0.2 * std::min(box.width, box.height) * r.pxPerMm);
        const cv::Rect core(int(c->x - half), int(c->y - half), int(2 * half) + 1,
                            int(2 * half) + 1);
        if ((core & cv::Rect(0, 0, grey.cols, grey.rows)) == core)
            f.blacks.push_back(cv::mean(grey(core))[0] / r.whiteAt(*c));
    };
    bars.resize(g.timingBars.size());
    marks.resize(g.positionMarks.size());
    for (std::size_t i = 0; i < g.timingBars.size(); ++i) fit(g.timingBars[i], bars[i]);
    f.lines = f.bars;
    for (std::size_t i = 0; i < g.positionMarks.size(); ++i) fit(g.positionMarks[i], marks[i]);
    // The corner marks hold the fit together far from the track and the position marks; the
    // print keeps clear of them, so a rough mapping finds them too. One the image cuts would
    // pull the fit by its cut.
    for (const sheet::CornerMark& m : g.corners)
        if (wholeInImage(grey, h, m.box, 2.5))
            if (const std::optional<cv::Point2d> c = printCentre(grey, r, h, m.box, 2.5))
                addCorner(f, markCentroid(m), *c);
    return f;
}

// The marks of a row (the track's bars, the position marks) found one after the other from
// its end at a corner the rough mapping went through, each where the two found before it say
// the next lies: the mapping's error far from its corners does not matter.
void walk(const cv::Mat& grey, const Registration& r, const cv::Matx33d& h,
          const std::vector<BoxMm>& row, bool fromLast, Found& found) {
    const int n = int(row.size());
    found.resize(row.size());
    const auto at = [&](int k) {
        const PointMm c = row[std::size_t(k)].centre();
        return apply(h, {c.x, c.y});
    };
    // The last two found: their indices (-1: none yet) and where they are.
    int last = -1, before = -1;
    cv::Point2d lastAt, beforeAt;
    int misses = 0;
    for (int step = 0; step < n && misses <= 3; ++step) {
        const int k = fromLast ? n - 1 - step : step;
        std::optional<cv::Point2d>& c = found[std::size_t(k)];
        if (!c) {
            cv::Point2d expect = at(k);
            if (before >= 0)
                expect = lastAt + (lastAt - beforeAt) * (double(k - last) / (last - before));
            else if (last >= 0)
                expect += lastAt - at(last);
            const cv::Point2d shift = expect - at(k);
            c = printCentre(grey, r, cv::Matx33d(1, 0, shift.x, 0, 1, shift.y, 0, 0, 1) * h,
                            row[std::size_t(k)], 0.8);
        }
        if (!c) {
            ++misses;
            continue;
        }
        // The row's end is its last mark: one more a step further out means the rough
        // mapping put the end on its neighbour.
        for (int tries = 0; step == 0 && n > 1 && tries < 2; ++tries) {
            const cv::Point2d out = at(k) - at(fromLast ? k - 1 : k + 1);
            const cv::Point2d probe = *c + out, shift = probe - at(k);
            const std::optional<cv::Point2d> beyond =
                printCentre(grey, r, cv::Matx33d(1, 0, shift.x, 0, 1, shift.y, 0, 0, 1) * h,
                            row[std::size_t(k)], 0.8);
            if (!beyond || cv::norm(*beyond - probe) > 0.3 * cv::norm(out)) break;
            c = beyond;
        }
        misses = 0;
        before = last, beforeAt = lastAt;
        last = k, lastAt = *c;
    }
}

// Whether a row's end lies nearest a corner the mapping went through.
bool endSeen(const sheet::SheetGeometry& g, const Placement& p, const BoxMm& end) {
    std::size_t nearest = 0;
    double best = 1e18;
    for (std::size_t k = 0; k < 4; ++k) {
        const PointMm c = markCentroid(g.corners[k]);
        const double d = std::hypot(c.x - end.centre().x, c.y - end.centre().y);
        if (d < best) best = d, nearest = k;
    }
    return p.corners[nearest];
}

// The points `h` already puts within `tolerance` pixels of where they were found.
std::vector<std::size_t> inliers(const Fitted& f, const cv::Matx33d& h, double tolerance) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < f.mm.size(); ++i)
        if (cv::norm(apply(h, {f.mm[i].x, f.mm[i].y}) - cv::Point2d(f.px[i].x, f.px[i].y)) <=
            tolerance)
            out.push_back(i);
    return out;
}

// The homography through the found points, from the mapping `h` they were found with. When
// `h` already puts most of them in place, a least-squares fit to those: RANSAC's models
// through four points each would carry the bars' noise out to the far corner and leave out a
// corner that fits. From a rougher mapping, RANSAC with the wide tolerance picks the points
// first (a bar taken for its neighbour lies farther out), then least squares with the narrow
// one.
cv::Matx33d fitted(const Fitted& f, const cv::Matx33d& h, double tolerance, double wide) {
    if (f.mm.size() < 8) return h;
    cv::Matx33d out = h;
    std::vector<std::size_t> in = inliers(f, h, tolerance);
    if (5 * in.size() < 4 * f.mm.size()) {
        const cv::Mat m = cv::findHomography(f.mm, f.px, cv::RANSAC, wide);
        if (m.empty()) return h;
        out = cv::Matx33d(m);
        in = inliers(f, out, wide);
        std::vector<cv::Point2f> mm, px;
        for (std::size_t i : in) mm.push_back(f.mm[i]), px.push_back(f.px[i]);
        if (in.size() >= 8)
            if (const cv::Mat l = cv::findHomography(mm, px, 0); !l.empty()) out = cv::Matx33d(l);
        in = inliers(f, out, tolerance);
    }
    for (int round = 0; round < 3 && in.size() >= 8; ++round) {
        std::vector<cv::Point2f> mm, px;
        for (std::size_t i : in) mm.push_back(f.mm[i]), px.push_back(f.px[i]);
        const cv::Mat m = cv::findHomography(mm, px, 0);
        if (m.empty()) break;
        out = cv::Matx33d(m);
        in = inliers(f, out, tolerance);
    }
    return out;
}

// From the search image to the whole image, then every bar and mark fitted with a
// homography. A rough mapping (through three corners, or one that puts the track off) is
// straightened first by the bars and marks walked from its corners. `r.ok` when the fitted
// mapping puts the track where the page has it.
Fitted straighten(const cv::Mat& grey, const Search& s, const sheet::SheetGeometry& g,
                  const Placement& p, Registration& r) {
    const cv::Matx33d unscale(s.shrink, 0, (s.shrink - 1) / 2.0, 0, s.shrink, (s.shrink - 1) / 2.0,
                              0, 0, 1);
    r.ok = false;
    r.upsideDown = p.upsideDown;
    r.mmToPx = unscale * p.h;
    r.pxPerMm = scaleAt(r.mmToPx, {g.pageWidth / 2, g.pageHeight / 2});
    const auto refit = [&](const Fitted& f) {
        r.mmToPx = fitted(f, r.mmToPx, std::max(2.0, 0.35 * r.pxPerMm), 1.2 * r.pxPerMm);
        r.pxPerMm = scaleAt(r.mmToPx, {g.pageWidth / 2, g.pageHeight / 2});
    };
    Fitted f;
    if (p.fit < kFits) {
        Found bars, marks;
        for (bool fromLast : {false, true}) {
            if (endSeen(g, p, fromLast ? g.timingBars.back() : g.timingBars.front()))
                walk(grey, r, r.mmToPx, g.timingBars, fromLast, bars);
            if (!g.positionMarks.empty() &&
                endSeen(g, p, fromLast ? g.positionMarks.back() : g.positionMarks.front()))
                walk(grey, r, r.mmToPx, g.positionMarks, fromLast, marks);
        }
        bars.resize(g.timingBars.size());
        marks.resize(g.positionMarks.size());
        Fitted walked;
        for (std::size_t i = 0; i < bars.size(); ++i)
            if (bars[i])
                walked.mm.emplace_back(float(g.timingBars[i].centre().x),
                                       float(g.timingBars[i].centre().y)),
                    walked.px.emplace_back(float(bars[i]->x), float(bars[i]->y));
        for (std::size_t i = 0; i < marks.size(); ++i)
            if (marks[i])
                walked.mm.emplace_back(float(g.positionMarks[i].centre().x),
                                       float(g.positionMarks[i].centre().y)),
                    walked.px.emplace_back(float(marks[i]->x), float(marks[i]->y));
        for (std::size_t k = 0; k < 4; ++k)
            if (p.corners[k] && wholeInImage(grey, r.mmToPx, g.corners[k].box, 2.5))
                if (const auto c = printCentre(grey, r, r.mmToPx, g.corners[k].box, 2.5))
                    addCorner(walked, markCentroid(g.corners[k]), *c);
        refit(walked);
        refit(fitMarks(grey, r, r.mmToPx, g));
    }
    f = fitMarks(grey, r, r.mmToPx, g);
    refit(f);
    if (f.bars < int(g.timingBars.size() + g.positionMarks.size()) / 2) {
        r.reason = QStringLiteral("Zamanlama çizgisi okunamadı");
        return f;
    }
    if (trackFit(s, unscale.inv() * r.mmToPx, g) < kFits || !cornersWhereMapped(grey, r, g)) {
        r.reason = QStringLiteral("Köşe işaretleri ve zamanlama çizgisi bulunamadı");
        return f;
    }
    r.ok = true;
    return f;
}

}  // namespace

cv::Point2d Registration::toPx(const PointMm& p) const {
    return apply(mmToPx, {p.x, p.y});
}

double Registration::whiteAt(const cv::Point2d& p) const {
    if (white.empty()) return 255;
    if (white.cols < 2 || white.rows < 2) return white.at<uchar>(0, 0);
    double x = std::clamp(p.x / whiteStep - 0.5, 0.0, double(white.cols - 1));
    double y = std::clamp(p.y / whiteStep - 0.5, 0.0, double(white.rows - 1));
    if (!(x >= 0 && y >= 0)) x = y = 0;  // not a number
    const int ix = std::min(int(x), white.cols - 2), iy = std::min(int(y), white.rows - 2);
    const double fx = x - ix, fy = y - iy;
    const double a = white.at<uchar>(iy, ix), b = white.at<uchar>(iy, ix + 1);
    const double c = white.at<uchar>(iy + 1, ix), d = white.at<uchar>(iy + 1, ix + 1);
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

Registration registerPage(const cv::Mat& grey, const sheet::SheetGeometry& g) {
    Registration r;
    if (grey.empty() || g.corners.size() != 4 || g.timingBars.empty()) {
        r.reason = QStringLiteral("Sayfa okunamadı");
        return r;
    }
    // A first guess of the scale: the sheet fills most of the image one way or the other (a
    // half page keeps its width).
    const double guess = std::max(grey.cols / g.pageWidth, grey.rows / g.pageHeight) * 0.95;
    const Search s = search(grey, guess, g.corners[0].box.width, r);
    const std::vector<Placement> placements = findCorners(s, g);
    Fitted f;
    for (const Placement& p : placements) {
        f = straighten(grey, s, g, p, r);
        if (r.ok) break;
    }
    if (!r.ok) {
        const bool half = grey.rows < 0.8 * grey.cols * g.pageHeight / g.pageWidth;
        if (placements.empty() && s.darkShare < 0.0015)
            r.reason = QStringLiteral("Boş sayfa");
        else if (half)
            r.reason = QStringLiteral("Yarım sayfa: köşe işaretleri eksik");
        else if (placements.empty())
            r.reason = QStringLiteral("Köşe işaretleri ve zamanlama çizgisi bulunamadı");
        return r;
    }
    // A garbled page can still give a mapping that sends the sheet to infinity or nowhere.
    for (const PointMm& at : {PointMm{0, 0}, PointMm{g.pageWidth, 0}, PointMm{0, g.pageHeight},
                              PointMm{g.pageWidth, g.pageHeight}}) {
        const cv::Point2d p = r.toPx(at);
        const double reach = 2.0 * (grey.cols + grey.rows);
        if (!(std::abs(p.x) < reach && std::abs(p.y) < reach)) {
            r.ok = false;
            r.reason = QStringLiteral("Köşe işaretleri ve zamanlama çizgisi bulunamadı");
            return r;
        }
    }
    r.barsFound = f.bars;
    r.linesFound = f.lines;
    if (!f.blacks.empty()) {
        std::nth_element(f.blacks.begin(), f.blacks.begin() + long(f.blacks.size() / 2),
                         f.blacks.end());
        r.blackRatio = std::clamp(f.blacks[f.blacks.size() / 2], 0.0, 0.6);
    }
    return r;
}

}  // namespace varnel::image
