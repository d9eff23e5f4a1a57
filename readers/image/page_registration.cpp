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

// The longer side of the image the corner marks are looked for in.
constexpr double kSearchSide = 1000;
// The paper's white is the brightest grey within this distance: wider than anything printed
// solid but the QR code, narrower than the light's fall across a photo.
constexpr double kWhiteSpanMm = 11;

struct Blob {
    cv::Point2d centre;  // of its pixels, in the search image
    double size = 0;     // the square root of its box's area
    double fill = 0;     // its pixels over its box
    int width = 0, height = 0;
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

cv::Mat whiteMap(const cv::Mat& grey, double pxPerMm, double& step) {
    // About a pixel a millimetre.
    const double f = std::min(1.0, 1.0 / pxPerMm);
    cv::Mat coarse;
    cv::resize(grey, coarse, cv::Size(), f, f, cv::INTER_AREA);
    step = static_cast<double>(grey.cols) / coarse.cols;
    const int k = std::max(3, static_cast<int>(std::lround(kWhiteSpanMm / (step / pxPerMm))) | 1);
    cv::Mat white;
    cv::dilate(coarse, white, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k)));
    cv::blur(white, white, cv::Size(k, k));
    cv::max(white, 1, white);
    return white;
}

// Darkness of a grey against its white and the print's black, 0 paper to 1 print.
double darkness(double v, double white, double blackRatio) {
    return std::clamp((1 - v / white) / (1 - blackRatio), 0.0, 1.0);
}

struct Search {
    cv::Mat small;  // the image at the search size
    cv::Mat dark;   // its pixels darker than half the paper's white
    double f = 1;   // search pixels an image pixel
    std::vector<Blob> blobs;
    double darkShare = 0;
};

Search search(const cv::Mat& grey, const cv::Mat& white, double whiteStep, double pxPerMm,
              double markMm) {
    Search s;
    s.f = std::min(1.0, kSearchSide / std::max(grey.cols, grey.rows));
    cv::resize(grey, s.small, cv::Size(), s.f, s.f, cv::INTER_AREA);
    cv::Mat w;
    cv::resize(white, w, s.small.size(), 0, 0, cv::INTER_LINEAR);
    (void)whiteStep;
    cv::Mat half;
    w.convertTo(half, CV_8U, 0.5);
    s.dark = s.small < half;
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(s.dark, labels, stats, centroids, 8, CV_32S);
    const double expect = markMm * pxPerMm * s.f;
    long inside = 0;
    for (int i = 1; i < n; ++i) {
        const int x = stats.at<int>(i, cv::CC_STAT_LEFT), y = stats.at<int>(i, cv::CC_STAT_TOP);
        const int bw = stats.at<int>(i, cv::CC_STAT_WIDTH),
                  bh = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        const int area = stats.at<int>(i, cv::CC_STAT_AREA);
        const bool border = x == 0 || y == 0 || x + bw >= s.small.cols || y + bh >= s.small.rows;
        if (border) continue;
        inside += area;
        const double size = std::sqrt(double(bw) * bh);
        const double aspect = double(std::max(bw, bh)) / std::max(1, std::min(bw, bh));
        const double fill = double(area) / (double(bw) * bh);
        if (size < 0.55 * expect || size > 1.7 * expect || aspect > 1.35 || fill < 0.38) continue;
        s.blobs.push_back(
            {{centroids.at<double>(i, 0), centroids.at<double>(i, 1)}, size, fill, bw, bh});
    }
    s.darkShare = double(inside) / (double(s.small.cols) * s.small.rows);
    return s;
}

// The indices of the blobs most extreme along a direction, most extreme first.
std::vector<std::size_t> extremes(const std::vector<Blob>& blobs, double dx, double dy,
                                  std::size_t count) {
    std::vector<std::size_t> order(blobs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return blobs[a].centre.x * dx + blobs[a].centre.y * dy >
               blobs[b].centre.x * dx + blobs[b].centre.y * dy;
    });
    if (order.size() > count) order.resize(count);
    return order;
}

bool darkAt(const cv::Mat& dark, const cv::Point2d& p) {
    const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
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

struct Placement {
    cv::Matx33d h;  // millimetres to search pixels
    bool upsideDown = false;
    double fit = 0;
    std::array<cv::Point2d, 4> marks;  // search pixels of the marks, in the sheet's order
};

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
    const int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
    const int ix1 = std::min(grey.cols - 1, int(std::ceil(x1)));
    const int iy1 = std::min(grey.rows - 1, int(std::ceil(y1)));
    if (ix1 <= ix0 || iy1 <= iy0) return std::nullopt;
    const double white = r.whiteAt(apply(h, {box.centre().x, box.centre().y}));
    double sw = 0, sx = 0, sy = 0;
    int count = 0;
    for (int y = iy0; y <= iy1; ++y) {
        const uchar* row = grey.ptr<uchar>(y);
        for (int x = ix0; x <= ix1; ++x) {
            const double d = darkness(row[x], white, r.blackRatio);
            if (d < 0.5) continue;
            sw += d, sx += d * x, sy += d * y;
            ++count;
        }
    }
    const double pxPerMm = r.pxPerMm;
    const double expected = box.width * box.height * pxPerMm * pxPerMm;
    if (count < 0.4 * expected || count > 2.5 * expected || sw <= 0) return std::nullopt;
    return cv::Point2d(sx / sw, sy / sw);
}

double scaleAt(const cv::Matx33d& h, const PointMm& c) {
    const cv::Point2d a = apply(h, {c.x, c.y}), b = apply(h, {c.x + 1, c.y}),
                      d = apply(h, {c.x, c.y + 1});
    return (cv::norm(b - a) + cv::norm(d - a)) / 2;
}

}  // namespace

cv::Point2d Registration::toPx(const PointMm& p) const {
    return apply(mmToPx, {p.x, p.y});
}

double Registration::whiteAt(const cv::Point2d& p) const {
    if (white.empty()) return 255;
    const double x = std::clamp(p.x / whiteStep - 0.5, 0.0, double(white.cols - 1));
    const double y = std::clamp(p.y / whiteStep - 0.5, 0.0, double(white.rows - 1));
    const int ix = std::min(int(x), white.cols - 2 < 0 ? 0 : white.cols - 2);
    const int iy = std::min(int(y), white.rows - 2 < 0 ? 0 : white.rows - 2);
    if (white.cols < 2 || white.rows < 2) return white.at<uchar>(0, 0);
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
    r.white = whiteMap(grey, guess, r.whiteStep);
    const double markMm = g.corners[0].box.width;
    const Search s = search(grey, r.white, r.whiteStep, guess, markMm);
    if (s.darkShare < 0.0015) {
        r.reason = QStringLiteral("Boş sayfa");
        return r;
    }

    // The corner marks are the compact blobs farthest out towards the image's corners; a few
    // candidates each way, the first mapping whose track lies where the sheet has it wins.
    constexpr std::size_t kTries = 3;
    const auto tl = extremes(s.blobs, -1, -1, kTries), tr = extremes(s.blobs, 1, -1, kTries);
    const auto bl = extremes(s.blobs, -1, 1, kTries), br = extremes(s.blobs, 1, 1, kTries);
    std::optional<Placement> best;
    for (std::size_t a : tl)
        for (std::size_t b : tr)
            for (std::size_t c : bl)
                for (std::size_t d : br) {
                    if (a == b || a == c || a == d || b == c || b == d || c == d) continue;
                    const Blob* seen[4] = {&s.blobs[a], &s.blobs[b], &s.blobs[c], &s.blobs[d]};
                    // A solid square where the page has its top left, a triangle (half as
                    // solid) at the bottom right; turned round, the other way about.
                    const bool turned = seen[3]->fill > seen[0]->fill;
                    for (int attempt = 0; attempt < 2; ++attempt) {
                        const bool upsideDown = attempt == 0 ? turned : !turned;
                        // The sheet's corner k is seen at image corner k, or at 3 - k turned.
                        std::vector<cv::Point2f> mm, px;
                        Placement p;
                        p.upsideDown = upsideDown;
                        for (int k = 0; k < 4; ++k) {
                            const Blob* blob = seen[upsideDown ? 3 - k : k];
                            const PointMm m = markCentroid(g.corners[std::size_t(k)]);
                            mm.emplace_back(float(m.x), float(m.y));
                            px.emplace_back(float(blob->centre.x), float(blob->centre.y));
                            p.marks[std::size_t(k)] = blob->centre;
                        }
                        p.h = cv::getPerspectiveTransform(mm, px);
                        p.fit = trackFit(s, p.h, g);
                        if (!best || p.fit > best->fit) best = p;
                        if (p.fit > 0.9) break;
                    }
                    if (best && best->fit > 0.9) goto found;
                }
found:
    if (!best || best->fit < 0.8) {
        const bool half = grey.rows < 0.8 * grey.cols * g.pageHeight / g.pageWidth;
        r.reason = half ? QStringLiteral("Yarım sayfa: köşe işaretleri eksik")
                        : QStringLiteral("Köşe işaretleri ve zamanlama çizgisi bulunamadı");
        return r;
    }

    // From the search image to the whole image, then every bar and mark fitted.
    const cv::Matx33d unscale(1 / s.f, 0, 0, 0, 1 / s.f, 0, 0, 0, 1);
    cv::Matx33d h = unscale * best->h;
    r.upsideDown = best->upsideDown;
    r.mmToPx = h;
    r.pxPerMm = scaleAt(h, {g.pageWidth / 2, g.pageHeight / 2});
    std::vector<cv::Point2f> mm, px;
    for (int k = 0; k < 4; ++k) {
        const PointMm m = markCentroid(g.corners[std::size_t(k)]);
        mm.emplace_back(float(m.x), float(m.y));
        const cv::Point2d p = best->marks[std::size_t(k)] / s.f;
        px.emplace_back(float(p.x), float(p.y));
    }
    std::vector<double> blacks;
    const auto fitMark = [&](const BoxMm& box) {
        if (const auto c = printCentre(grey, r, h, box, 0.8)) {
            mm.emplace_back(float(box.centre().x), float(box.centre().y));
            px.emplace_back(float(c->x), float(c->y));
            ++r.barsFound;
            const cv::Point2d centre = *c;
            const double half = std::max(1.0, 0.2 * std::min(box.width, box.height) * r.pxPerMm);
            const cv::Rect core(int(centre.x - half), int(centre.y - half), int(2 * half) + 1,
                                int(2 * half) + 1);
            if ((core & cv::Rect(0, 0, grey.cols, grey.rows)) == core)
                blacks.push_back(cv::mean(grey(core))[0] / r.whiteAt(centre));
        }
    };
    for (const BoxMm& b : g.timingBars) fitMark(b);
    r.linesFound = r.barsFound;
    for (const BoxMm& b : g.positionMarks) fitMark(b);
    if (r.barsFound < int(g.timingBars.size() + g.positionMarks.size()) / 2) {
        r.reason = QStringLiteral("Zamanlama çizgisi okunamadı");
        return r;
    }
    if (!blacks.empty()) {
        std::nth_element(blacks.begin(), blacks.begin() + long(blacks.size() / 2), blacks.end());
        r.blackRatio = std::clamp(blacks[blacks.size() / 2], 0.0, 0.6);
    }
    const cv::Mat fitted = cv::findHomography(mm, px, cv::RANSAC, std::max(2.0, 0.35 * r.pxPerMm));
    if (!fitted.empty()) r.mmToPx = cv::Matx33d(fitted);
    r.pxPerMm = scaleAt(r.mmToPx, {g.pageWidth / 2, g.pageHeight / 2});
    r.ok = true;
    return r;
}

}  // namespace varnel::image
