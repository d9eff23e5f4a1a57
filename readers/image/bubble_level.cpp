#include "image/bubble_level.h"

#include <algorithm>
#include <cmath>

namespace varnel::image {
namespace {

constexpr double kInk = 0.5;              // darker than halfway from white to black
constexpr double kStrokeCover = 1.0 / 6;  // of the inside
constexpr double kStrokeReach = 0.7;      // of the inside's width and height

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
    const double reachX = std::abs(ex.x) * rx + std::abs(ey.x) * ry;
    const double reachY = std::abs(ex.y) * rx + std::abs(ey.y) * ry;
    const int x0 = std::max(0, int(std::floor(c.x - reachX)));
    const int x1 = std::min(grey.cols - 1, int(std::ceil(c.x + reachX)));
    const int y0 = std::max(0, int(std::floor(c.y - reachY)));
    const int y1 = std::min(grey.rows - 1, int(std::ceil(c.y + reachY)));
    const double white = r.whiteAt(c);
    const double scale = 1 / (white * (1 - r.blackRatio));
    double sum = 0, inkSum = 0;
    int n = 0, inkN = 0;
    double u0 = 1e9, u1 = -1e9, v0 = 1e9, v1 = -1e9;
    for (int y = y0; y <= y1; ++y) {
        const uchar* row = grey.ptr<uchar>(y);
        const double dy = y - c.y;
        for (int x = x0; x <= x1; ++x) {
            const double dx = x - c.x;
            // Back to millimetres from the centre.
            const double u = (dx * ey.y - dy * ey.x) / det, v = (dy * ex.x - dx * ex.y) / det;
            if ((u * u) / (rx * rx) + (v * v) / (ry * ry) > 1) continue;
            const double d = std::clamp((white - row[x]) * scale, 0.0, 1.0);
            sum += d;
            ++n;
            if (d >= kInk) {
                inkSum += d;
                ++inkN;
                u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v),
                v1 = std::max(v1, v);
            }
        }
    }
    if (n == 0) return ink;
    ink.meanLevel = toLevel(sum / n);
    ink.level = ink.meanLevel;
    if (inkN >= kStrokeCover * n && u1 - u0 >= kStrokeReach * 2 * rx &&
        v1 - v0 >= kStrokeReach * 2 * ry) {
        ink.strokes = true;
        ink.level = std::max(ink.level, toLevel(inkSum / inkN));
    }
    return ink;
}

}  // namespace varnel::image
