/*
 * Lays out the edited form as a printable sheet and draws a sheet on a printer at true size.
 * designedSheet() takes layout and checksum from the same state of the document, so the two belong
 * together; printSheet() draws the sides in order.
 */
#include "dizgen/sheet_output.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include "sheet/sheet_code.h"

namespace varnel::dizgen {

DesignedSheet designedSheet(const FormDocument& doc, const QString& path) {
    DesignedSheet out;
    out.layout = sheet::layoutSheet(doc.definition());
    out.texts.formName =
        path.isEmpty() ? QStringLiteral("Adsız") : QFileInfo(path).completeBaseName();
    out.texts.checksum = sheet::formChecksum(doc.toBytes());
    return out;
}

bool printSheet(QPrinter& printer, const sheet::SheetGeometry& g, const sheet::SheetTexts& texts) {
    const QPageSize size(QSizeF(g.pageWidth, g.pageHeight), QPageSize::Millimeter,
                         sheet::paperName(g.paper), QPageSize::FuzzyMatch);
    printer.setFullPage(true);
    // Set before begin(), which opens the first page with this layout.
    printer.setPageLayout(
        QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // The device's own dots a millimetre: the page is drawn at its size, never fitted.
    const double dotsPerMm = printer.resolution() / 25.4;
    // begin() has already opened the first page, so newPage() is called from the second side on.
    // The scale is set again for each side.
    for (std::size_t s = 0; s < g.sides.size(); ++s) {
        if (s > 0 && !printer.newPage()) return false;
        sheet::useMillimetres(painter, dotsPerMm);
        sheet::paintSheetSide(painter, g, s, texts);
    }
    return painter.end();
}

}  // namespace varnel::dizgen
