#pragma once
// Scanned pages made from a deck: each sheet of the deck printed from the form, marked in
// pencil as its levels say, and put through a scanner's (or a phone's) distortions, one image
// file a side, named so that a folder sorts in scan order ("0001-a.png", "0001-b.png").
// Needs a QGuiApplication (the sheet's type).

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "formdef/form.h"
#include "scans/distortion.h"
#include "sheet/sheet_geometry.h"
#include "sheet/sheet_painter.h"
#include "sim/deck.h"

namespace varnel::scans {

struct ScanOptions {
    int dpi = 200;
    Distortion distortion = *distortionNamed(QStringLiteral("clean"));
    std::uint32_t seed = 1;
    sheet::SheetOptions sheet;
    QString exam;
};

struct ScannedPage {
    QString fileName;  // "0001-a.png": the scan's number and the side
    int sheet = 0;     // the deck's sheet, from 1
    bool back = false;
    QString what;      // the page's faults in the deck's words ("upside-down"), else empty
    QByteArray bytes;  // the image file
};

class PageScanner {
  public:
    // `fmtBytes` are the form file's bytes, whose checksum the QR code carries.
    PageScanner(const FormDefinition& form, const QString& formName, const QByteArray& fmtBytes,
                const ScanOptions& options);

    // Why the form has no sheet (it does not fit the page); empty when it has one.
    const QString& error() const { return error_; }
    const sheet::SheetGeometry& geometry() const { return *geometry_; }

    // The pages of the deck's next sheet, in the order the scanner gives them.
    std::vector<ScannedPage> scan(const sim::DeckSheet& sheet);

    // A side of a sheet as printed and marked, before the scanner: 8-bit grey at the dpi.
    QImage markedPage(const sim::DeckSheet& sheet, std::size_t side, std::uint32_t seed) const;

  private:
    std::optional<sheet::SheetGeometry> geometry_;
    sheet::SheetTexts texts_;
    sheet::SheetTexts otherTexts_;
    ScanOptions options_;
    QString error_;
    int sheets_ = 0;
    int scans_ = 0;
};

}  // namespace varnel::scans
