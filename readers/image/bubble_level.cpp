#include "image/bubble_level.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace varnel::image {
namespace {

constexpr double kInk = 0.5;              // darker than halfway from white to black
constexpr double kStrokeCover = 1.0 / 6;  // of the inside
constexpr double kStrokeReach = 0.6;      // of the inside's width or height
constexpr double kStrokeSpan = 0.45;      // of the other one: a fill from the bottom up
constexpr double kFillCover = 0.6;        // of the inside: less is strokes, not a fill
constexpr double kStrokeCore = 0.7;       // a stroke's core this dark shows a black pencil

int toLevel(double darkness) {
    return std::clamp(static_cast<int>(std::lround(15 * darkness)), 0, 15);
}

}  // namespace

BubbleInk bubbleInk(const cv::Mat& grey, const Registration& r, const sheet::PointMm& centre,
                    double widthMm, double heightMm) {
    const double rx = widthMm / 2 * kInsideShare, ry = heightMm / 2 * kInsideShare;
    const cv::Point2d c = r.toPx(centre);
    // The page's local shape: a millimetre across and down, in pixels.
    const cv::Point2d ex = r.toPx({centre.x + 1, centre.y}) - c;
    const cv::Point2d ey = r.toPx({centre.x, centre.y + 1}) - c;
    const double det = ex.x * ey.y - ex.y * ey.x;
    BubbleInk ink;
    if (std::abs(det) < 1e-9) return ink;
    // Pixels back to millimetres from the centre: u = iu.x dx + iu.y dy, v likewise; the
    // inside is u²/rx² + v²/ry² <= 1, a quadratic form a dx² + 2b dx dy + e dy² <= 1.
    const cv::Point2d iu(ey.y / det, -ey.x / det), iv(-ex.y / det, ex.x / det);
    const double a = iu.x * iu.x / (rx * rx) + iv.x * iv.x / (ry * ry);
    const double b = iu.x * iu.y / (rx * rx) + iv.x * iv.y / (ry * ry);
    const double e = iu.y * iu.y / (rx * rx) + iv.y * iv.y / (ry * ry);
    const double reachY = std::sqrt(a / (a * e - b * b));
    // Not a number, or far off the image, under a mapping of a garbled page.
    if (!(std::abs(c.x) < 1e7 && std::abs(c.y) < 1e7 && reachY < 1e7)) return ink;
    const int y0 = std::max(0, int(std::ceil(c.y - reachY)));
    const int y1 = std::min(grey.rows - 1, int(std::floor(c.y + reachY)));
    // Greys kept between the print's black and the paper's white, so that a level is the
    // share of the way from one to the other.
    const double white = r.whiteAt(c);
    const int hi = std::clamp(int(std::lround(white)), 1, 255);
    const int lo = std::clamp(int(std::lround(white * r.blackRatio)), 0, hi - 1);
    const int inkGrey = int(std::floor(hi - kInk * (hi - lo)));
    long sum = 0;
    int n = 0, inkN = 0;
    // The ink's greys, to take the darkness of a stroke's core rather than of its soft edges.
    std::array<int, 256> inkGreys{};
    double u0 = 1e9, u1 = -1e9, v0 = 1e9, v1 = -1e9;
    for (int y = y0; y <= y1; ++y) {
        const double dy = y - c.y;
        const double disc = b * b * dy * dy - a * (e * dy * dy - 1);
        if (disc < 0) continue;
        const double root = std::sqrt(disc);
        const int x0 = std::max(0, int(std::ceil(c.x + (-b * dy - root) / a)));
        const int x1 = std::min(grey.cols - 1, int(std::floor(c.x + (-b * dy + root) / a)));
        const uchar* row = grey.ptr<uchar>(y);
        int first = -1, last = -1;  // the row's ink
        for (int x = x0; x <= x1; ++x) {
            const int g = std::clamp(int(row[x]), lo, hi);
            sum += g;
            if (g > inkGrey) continue;
            ++inkGreys[std::size_t(g)];
            ++inkN;
            if (first < 0) first = x;
            last = x;
        }
        // u and v are linear along a row: its ink's extremes are at its first and last pixel.
        if (first >= 0)
            for (const int x : {first, last}) {
                const double dx = x - c.x;
                const double u = iu.x * dx + iu.y * dy, v = iv.x * dx + iv.y * dy;
                u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v),
                v1 = std::max(v1, v);
            }
        n += std::max(0, x1 - x0 + 1);
    }
    if (n == 0) return ink;
    const double span = hi - lo;
    ink.meanLevel = toLevel((hi - double(sum) / n) / span);
    ink.level = ink.meanLevel;
    const double across = (u1 - u0) / (2 * rx), down = (v1 - v0) / (2 * ry);
    const bool reaches = (across >= kStrokeReach && down >= kStrokeSpan) ||
                         (down >= kStrokeReach && across >= kStrokeSpan);
    if (inkN >= kStrokeCover * n && reaches) {
        // The pencil's darkness: the mean of the darkest quarter of its pixels, the cores of
        // its strokes, so that a tick, a cross or a partial fill is as dark as a fill of the
        // same pencil.
        const int want = std::max(1, inkN / 4);
        long coreSum = 0;
        int coreN = 0;
        for (int g = 0; g < 256 && coreN < want; ++g) {
            const int take = std::min(inkGreys[std::size_t(g)], want - coreN);
            coreSum += long(take) * g;
            coreN += take;
        }
        double core = (hi - double(coreSum) / coreN) / span;
        // Strokes narrower than the scan's blur show lighter than their pencil.
        if (inkN < kFillCover * n) core = std::min(1.0, core / kStrokeCore);
        ink.strokes = true;
        ink.level = std::max(ink.level, toLevel(core));
    }
    return ink;
}

}  // namespace varnel::image
