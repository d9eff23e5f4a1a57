/*
 * Turns a page image into the encoded file that a flatbed scanner or a phone camera might have
 * made of it. A preset from distortionNamed sets the amounts, and distortPage applies them in a
 * fixed order: perspective move, uneven light, blur, noise, black-and-white threshold, encoding.
 * The random amounts come from one Dice, which also seeds the noise generator, so the order of its
 * draws is part of the result: an added or moved draw changes what the later steps get from the
 * same seed.
 */
#include "scans/distortion.h"

#include <cmath>
#include <numbers>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

#include "scans/group4_tiff.h"

namespace varnel::scans {
namespace {

// Scales the raw 32-bit output of mt19937 by hand: the standard fixes that engine's sequence but
// leaves the algorithms of its distributions to each library.
class Dice {
  public:
    explicit Dice(std::uint32_t seed) : engine_(seed) {}
    // A number from [-1, 1), the same on every platform.
    double either() { return 2 * (static_cast<double>(engine_()) / 4294967296.0) - 1; }
    // Uses up a draw even when low equals high. With 0.97 and 1.03, an either() of 0 gives 1.0.
    double between(double low, double high) { return low + (high - low) * (either() + 1) / 2; }
    std::uint64_t next() { return engine_(); }

  private:
    std::mt19937 engine_;
};

double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// The page's corners after the set's rotation, shift, scale and tilt, in pixels of the
// output, which has the page's own size.
std::vector<cv::Point2f> movedCorners(const cv::Size& size, int dpi, const Distortion& d,
                                      Dice& dice) {
    const double w = size.width, h = size.height, pxPerMm = dpi / 25.4;
    const double border = d.borderMm * pxPerMm;
    // Six draws follow in this order: rotation, scale, shift x, shift y, and the two tilts. They
    // are made even where an amount is zero, so zeroing one amount leaves the others' draws
    // unchanged.
    const double angle = radians(d.rotationDegrees * dice.either());
    const double scale = dice.between(d.scaleLow, d.scaleHigh);
    const double sx = d.shiftMm * dice.either() * pxPerMm, sy = d.shiftMm * dice.either() * pxPerMm;
    // The tilt turns the page's plane about its centre; a camera a page's height and a half
    // away sees the far side smaller.
    const double ax = radians(d.tiltDegrees * dice.either());
    const double ay = radians(d.tiltDegrees * dice.either());
    const double distance = 1.5 * std::max(w, h);
    std::vector<cv::Point2f> out;
    // Clockwise from the top left; distortPage lists its source corners in the same order, and the
    // transform pairs them by index.
    for (const auto& [x0, y0] : {std::pair{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}}) {
        double x = (x0 - w / 2) * scale, y = (y0 - h / 2) * scale, z = 0;
        // Tilt about the horizontal axis, then about the vertical one.
        const double y1 = y * std::cos(ax), z1 = y * std::sin(ax);
        const double x2 = x * std::cos(ay) + z1 * std::sin(ay);
        z = -x * std::sin(ay) + z1 * std::cos(ay);
        // Positive z is farther away and shrinks the point. On a 1000 by 1400 page at scale 1, a
        // 10 degree tilt about the horizontal axis puts the bottom edge at z = 122, so k = 2100 /
        // 2222 = 0.945.
        const double k = distance / (distance + z);
        x = x2 * k;
        y = y1 * k;
        // Turned in its plane, then shifted.
        const double xr = x * std::cos(angle) - y * std::sin(angle);
        const double yr = x * std::sin(angle) + y * std::cos(angle);
        // Moves the origin from the page's centre back to the top left of the scan, which lies one
        // border outside the page.
        out.emplace_back(static_cast<float>(xr + w / 2 + sx + border),
                         static_cast<float>(yr + h / 2 + sy + border));
    }
    return out;
}

}  // namespace

QString Distortion::extension() const {
    switch (encoding) {
        case Encoding::Png:
            return QStringLiteral("png");
        case Encoding::Jpeg:
            return QStringLiteral("jpg");
        case Encoding::Group4Tiff:
            return QStringLiteral("tif");
    }
    return {};
}

// Amounts a preset does not set keep the defaults of Distortion; an unknown name gives nullopt. A
// new preset must also be added to distortionNames by hand.
std::optional<Distortion> distortionNamed(const QString& name) {
    Distortion d;
    d.name = name;
    if (name == u"clean") return d;
    if (name == u"scanner" || name == u"bilevel") {
        d.rotationDegrees = 3;
        d.shiftMm = 8;
        d.scaleLow = 0.97;
        d.scaleHigh = 1.03;
        d.noiseSigma = 8;
        d.blurMm = 0.1;
        d.background = 240;
        d.borderMm = 10;  // the glass is larger than the sheet: a shifted page keeps its marks
        if (name == u"scanner") {
            d.encoding = Encoding::Jpeg;
            d.jpegQuality = 70;
        } else {
            d.bilevel = true;
            d.encoding = Encoding::Group4Tiff;
        }
        return d;
    }
    if (name == u"phone") {
        d.rotationDegrees = 4;
        d.shiftMm = 6;
        // Always below 1, so the page shrinks within the picture and the dark background shows
        // around it.
        d.scaleLow = 0.88;
        d.scaleHigh = 0.94;
        d.tiltDegrees = 10;
        d.lightingDrop = 0.3;
        d.noiseSigma = 5;
        d.blurMm = 0.15;
        d.encoding = Encoding::Jpeg;
        d.jpegQuality = 60;
        d.background = 95;
        return d;
    }
    return std::nullopt;
}

QStringList distortionNames() {
    return {QStringLiteral("clean"), QStringLiteral("scanner"), QStringLiteral("bilevel"),
            QStringLiteral("phone")};
}

QByteArray distortPage(const QImage& page, int dpi, const Distortion& d, std::uint32_t seed) {
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    // Wraps the pixels of grey without copying, with Qt's row stride because its rows are padded.
    // The clone below is what gets changed, so the const_cast never leads to a write.
    const cv::Mat view(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()),
                       static_cast<std::size_t>(grey.bytesPerLine()));
    cv::Mat img = view.clone();
    Dice dice(seed);
    // When nothing moves, the warp is skipped along with its interpolation, and its six draws are
    // not made.
    const bool moves = d.rotationDegrees > 0 || d.shiftMm > 0 || d.scaleLow != 1 ||
                       d.scaleHigh != 1 || d.tiltDegrees > 0 || d.borderMm > 0;
    if (moves) {
        // 10 mm at 300 dpi is 118 pixels, so the scan grows by 236 in each direction.
        const int border = static_cast<int>(std::lround(d.borderMm * dpi / 25.4));
        const cv::Size scan(img.cols + 2 * border, img.rows + 2 * border);
        const std::vector<cv::Point2f> from{
            {0, 0}, {float(img.cols), 0}, {float(img.cols), float(img.rows)}, {0, float(img.rows)}};
        const cv::Mat h = cv::getPerspectiveTransform(from, movedCorners(img.size(), dpi, d, dice));
        cv::Mat moved;
        cv::warpPerspective(img, moved, h, scan, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                            cv::Scalar(d.background));
        img = moved;
    }
    if (d.lightingDrop > 0) {
        // Light falls off from one side of the photo to the other, and towards the corners.
        const double angle = dice.between(0, 2 * std::numbers::pi);
        const double cx = std::cos(angle), cy = std::sin(angle);
        cv::Mat light(img.size(), CV_32FC1);
        for (int y = 0; y < img.rows; ++y) {
            auto* row = light.ptr<float>(y);
            for (int x = 0; x < img.cols; ++x) {
                const double u = (x - img.cols / 2.0) / img.cols,
                             v = (y - img.rows / 2.0) / img.rows;
                // u and v stay within half a unit of 0, so their projection on the unit vector
                // (cx, cy) stays within 0.708; 0.71 and 1.42 bring that to 0..1.
                const double side = (u * cx + v * cy + 0.71) / 1.42;  // 0..1 across the photo
                const double corner = (u * u + v * v) * 2;            // 0 centre, 1 corners
                // The weights add up to 1, so light never falls below 1 - lightingDrop. With a
                // drop of 0.3, the centre gets 1 - 0.3 * 0.35 = 0.895.
                row[x] = static_cast<float>(1 - d.lightingDrop * (0.7 * side + 0.3 * corner));
            }
        }
        cv::Mat lit;
        img.convertTo(lit, CV_32FC1);
        cv::multiply(lit, light, lit);
        lit.convertTo(img, CV_8UC1);
    }
    if (d.blurMm > 0) {
        const double sigma = d.blurMm * dpi / 25.4;
        // The zero size lets OpenCV derive the kernel from sigma, about 1.2 pixels for 0.1 mm at
        // 300 dpi.
        cv::GaussianBlur(img, img, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
    }
    if (d.noiseSigma > 0) {
        // Signed, because half of the noise is negative. It is added after the blur, which would
        // otherwise smooth it away.
        cv::Mat noise(img.size(), CV_16SC1);
        cv::RNG rng(dice.next() | 1);
        rng.fill(noise, cv::RNG::NORMAL, 0, d.noiseSigma);
        cv::Mat sum;
        img.convertTo(sum, CV_16SC1);
        sum += noise;
        sum.convertTo(img, CV_8UC1);  // saturates to 0..255
    }
    // Comes after the noise, so that grain roughens the edges of the marks. A level of exactly 128
    // turns black.
    if (d.bilevel) cv::threshold(img, img, 128, 255, cv::THRESH_BINARY);

    std::vector<uchar> bytes;
    switch (d.encoding) {
        case Encoding::Png:
            if (!cv::imencode(".png", img, bytes, {cv::IMWRITE_PNG_COMPRESSION, 6})) return {};
            break;
        case Encoding::Jpeg:
            if (!cv::imencode(".jpg", img, bytes, {cv::IMWRITE_JPEG_QUALITY, d.jpegQuality}))
                return {};
            break;
        case Encoding::Group4Tiff:
            // Only this format is handed the resolution; the PNG and JPEG calls pass none.
            return group4Tiff(img.data, img.cols, img.rows, static_cast<int>(img.step), dpi);
    }
    // Copies the bytes, since the vector ends with this call. A failed encoding has already
    // returned an empty array.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

}  // namespace varnel::scans
