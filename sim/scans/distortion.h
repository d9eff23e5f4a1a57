#pragma once
// What a scanner or a phone does to a page, as named sets of figures, and the file each
// gives. Every random figure comes from the page's own seed, so a page is reproducible.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace varnel::scans {

enum class Encoding { Png, Jpeg, Group4Tiff };

struct Distortion {
    QString name;
    double rotationDegrees = 0;  // up to this far either way
    double shiftMm = 0;          // up to this far either way, across and down
    double scaleLow = 1, scaleHigh = 1;
    double tiltDegrees = 0;   // a phone's perspective: the page tilted up to this far
    double lightingDrop = 0;  // uneven light: the darkest corner this much darker
    double noiseSigma = 0;    // Gaussian noise, grey levels
    double blurMm = 0;        // Gaussian blur's sigma
    bool bilevel = false;     // thresholded to black and white
    Encoding encoding = Encoding::Png;
    int jpegQuality = 0;
    int background = 255;  // what lies around the page: the scanner's lid, a table
    double borderMm = 0;   // the scan is this much larger than the page on every side

    QString extension() const;
};

// The sets by name: "clean", "scanner", "bilevel", "phone".
std::optional<Distortion> distortionNamed(const QString& name);
QStringList distortionNames();

// The page (8-bit grey, `dpi` dots an inch) as the set leaves it, encoded as the set's file.
// Empty when the image cannot be encoded.
QByteArray distortPage(const QImage& page, int dpi, const Distortion& d, std::uint32_t seed);

}  // namespace varnel::scans
