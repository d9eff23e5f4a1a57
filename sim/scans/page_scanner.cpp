/*
 * Lays the form out once, then turns each deck sheet into image files: markedPage prints and
 * pencils a side, and distortPage adds the scanner's faults and encodes it. The sheet and scan
 * counters run on between calls of scan, feeding seeds and file names, so sheets must be passed in
 * deck order to get the same pages again.
 */
#include "scans/page_scanner.h"

#include <QPainter>
#include <random>

#include "scans/pencil_marks.h"
#include "sheet/sheet_code.h"

namespace varnel::scans {

PageScanner::PageScanner(const FormDefinition& form, const QString& formName,
                         const QByteArray& fmtBytes, const ScanOptions& options)
    : options_(options) {
    sheet::SheetLayout layout = sheet::layoutSheet(form, options.sheet);
    error_ = layout.error;
    geometry_ = std::move(layout.sheet);
    texts_ = {QString(), options.exam, formName, sheet::formChecksum(fmtBytes)};
    // A sheet of another form: another name and another file's checksum in its QR code.
    const QString other = QStringLiteral("baska-form");
    otherTexts_ = {QStringLiteral("Başka Form"), options.exam, other,
                   sheet::formChecksum(other.toUtf8())};
}

// Needs a layout in geometry_, which scan checks before it calls.
QImage PageScanner::markedPage(const sim::DeckSheet& sheet, std::size_t side,
                               std::uint32_t seed) const {
    const sheet::SheetGeometry& g = *geometry_;
    const double dotsPerMm = options_.dpi / 25.4;
    // Rounded to whole dots: a 210 mm width at 200 dpi is 1653.5 dots, so 1654.
    QImage page(static_cast<int>(std::lround(g.pageWidth * dotsPerMm)),
                static_cast<int>(std::lround(g.pageHeight * dotsPerMm)), QImage::Format_RGB32);
    page.setDotsPerMeterX(static_cast<int>(std::lround(dotsPerMm * 1000)));
    page.setDotsPerMeterY(page.dotsPerMeterX());
    page.fill(Qt::white);
    if (!sheet.page.blank) {
        QPainter p(&page);
        sheet::useMillimetres(p, dotsPerMm);
        sheet::paintSheetSide(p, g, side, sheet.page.otherForm ? otherTexts_ : texts_,
                              side == 0 ? sheet.barcode : QString());
        // A sheet without back marks still gets its back printed, just with no pencil on it.
        const sim::DeckSide* marks = side == 0 ? &sheet.front : sheet.back ? &*sheet.back : nullptr;
        if (marks) drawPencilMarks(p, g, *marks, seed);
    }
    // Mirroring both ways is a half turn. It comes before the cut, so a sheet with both faults
    // keeps the printed side's lower half, upside down.
    if (sheet.page.upsideDown) page = page.mirrored(true, true);
    if (sheet.page.cut) page = page.copy(0, 0, page.width(), page.height() / 2);
    return page.convertToFormat(QImage::Format_Grayscale8);
}

std::vector<ScannedPage> PageScanner::scan(const sim::DeckSheet& sheet) {
    std::vector<ScannedPage> pages;
    if (!geometry_) return pages;
    // Counts deck sheets, while scans_ counts passes: if sheet 1 is scanned twice it gives files
    // 0001 and 0002, and sheet 2 starts at 0003.
    ++sheets_;
    const std::size_t sides = geometry_->sides.size();
    for (int copy = 0; copy < (sheet.page.twice ? 2 : 1); ++copy) {
        ++scans_;
        for (std::size_t s = 0; s < sides; ++s) {
            // The pencil is the sheet's; every scan of it lands on the glass its own way.
            std::seed_seq seeds{options_.seed, static_cast<std::uint32_t>(sheets_),
                                static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(copy)};
            std::mt19937 engine(seeds);
            std::seed_seq markSeeds{options_.seed, static_cast<std::uint32_t>(sheets_),
                                    static_cast<std::uint32_t>(s)};
            // Seeded without the copy number, so both scans of a sheet show the same pencil marks
            // while their distortions differ.
            std::mt19937 markEngine(markSeeds);
            const QImage page = markedPage(sheet, s, static_cast<std::uint32_t>(markEngine()));
            ScannedPage out;
            out.sheet = sheets_;
            out.back = s == 1;
            out.what = sim::pageWords(sheet.page);
            // Zero-padded to four digits, so names sort in scan order up to 9999.
            out.fileName = QStringLiteral("%1-%2.%3")
                               .arg(scans_, 4, 10, QChar(u'0'))
                               .arg(QChar(s == 1 ? u'b' : u'a'))
                               .arg(options_.distortion.extension());
            out.bytes = distortPage(page, options_.dpi, options_.distortion,
                                    static_cast<std::uint32_t>(engine()));
            pages.push_back(std::move(out));
        }
    }
    return pages;
}

}  // namespace varnel::scans
