/*
 * Renders the sheet into a PDF held in memory: each side is painted on its own page at the same
 * millimetre scale, with the scale check page last if wanted. The creation date can be patched
 * only once the writer has finished, so the painting sits in an inner scope whose end closes the
 * writer and its buffer. sourceDateEpoch() reads a date that a caller can pass in.
 */
#include "sheet/sheet_pdf.h"

#include <QBuffer>
#include <QDateTime>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

namespace varnel::sheet {
namespace {

constexpr int kPdfDotsPerInch = 1200;

// Qt writes the moment of writing as "/CreationDate (D:YYYYMMDDHHmmSS" and a zone ("Z" or
// "+HH'mm'"); the date is put in its place in as many bytes, so the file's offsets hold.
void setCreationDate(QByteArray& pdf, qint64 seconds) {
    const QByteArray key("/CreationDate (D:");
    const qsizetype at = pdf.indexOf(key);
    if (at < 0) return;
    const qsizetype from = at + key.size();
    const qsizetype end = pdf.indexOf(')', from);
    // 15 is the 14 digits of the date and at least one character of zone.
    if (end < 0 || end - from < 15) return;
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    QByteArray date = utc.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    const qsizetype zone = end - from - 14;
    // A zone of one character becomes "Z"; one of 7, such as "+03'00'", becomes "+00'00'", since
    // the new date is in UTC.
    date += zone == 1 ? QByteArray("Z") : QByteArray("+00'00'").left(zone);
    if (date.size() == end - from) pdf.replace(from, date.size(), date);
}

}  // namespace

QByteArray sheetPdf(const SheetGeometry& g, const SheetTexts& texts, bool scaleCheck,
                    std::optional<qint64> creationTime) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfDotsPerInch);
        writer.setCreator(QStringLiteral("Varnel"));
        writer.setTitle(texts.title.trimmed().isEmpty() ? QStringLiteral("Cevap Kağıdı")
                                                        : texts.title.trimmed());
        const QPageSize size(QSizeF(g.pageWidth, g.pageHeight), QPageSize::Millimeter,
                             paperName(g.paper), QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Millimeter));
        QPainter painter(&writer);
        for (std::size_t s = 0; s < g.sides.size(); ++s) {
            // The writer starts with a page open, so the first side needs no newPage().
            if (s > 0) writer.newPage();
            useMillimetres(painter, kPdfDotsPerInch / 25.4);
            paintSheetSide(painter, g, s, texts);
        }
        if (scaleCheck) {
            writer.newPage();
            useMillimetres(painter, kPdfDotsPerInch / 25.4);
            paintScaleCheck(painter, g);
        }
        painter.end();
    }
    if (creationTime) setCreationDate(bytes, *creationTime);
    return bytes;
}

std::optional<qint64> sourceDateEpoch() {
    bool ok = false;
    const qint64 seconds = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    // An unset variable reads as an empty string, which fails to parse and so gives no date, as a
    // negative number does.
    if (!ok || seconds < 0) return std::nullopt;
    return seconds;
}

}  // namespace varnel::sheet
