// The printed sheet beside the grid: drawn by the sheet's renderer as the form is edited, saved
// as the PDF varnel-form writes, and printed at the sheet's own scale.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>

#include "dizgen/dizgen_window.h"
#include "dizgen/sheet_output.h"
#include "dizgen/sheet_pane.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/tool_run.h"
#include "tests/ui_driver.h"

using namespace varnel;
using namespace varnel::dizgen;
using varnel::testing::runTool;

namespace {

QString copyOf(const QTemporaryDir& dir, const char* sample) {
    const QString path = dir.filePath(QString::fromLatin1(sample));
    QFile::copy(QStringLiteral(VARNEL_SOURCE_DIR "/samples/") + QString::fromLatin1(sample), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Pixels not of the paper within `half` mm of a point of the page, as the pane shows it.
int inkAround(SheetPane& pane, const sheet::PointMm& at, double half) {
    const QImage image = pane.grab().toImage();
    const double scale = (pane.width() - 2) / pane.sheet().layout.sheet->pageWidth;
    int ink = 0;
    for (double x = at.x - half; x <= at.x + half; x += 0.2)
        for (double y = at.y - half; y <= at.y + half; y += 0.2) {
            const QPoint p(int(1 + x * scale), int(1 + y * scale));
            if (image.rect().contains(p) && image.pixelColor(p).lightness() < 235) ++ink;
        }
    return ink;
}

}  // namespace

TEST(DizgenSheet, ThePaneDrawsTheSheetAsTheFormIsEdited) {
    QApplication& app = varnel::testing::app();
    (void)app;
    QTemporaryDir dir;
    DizgenWindow window(dir.path());
    ASSERT_TRUE(window.openForm(copyOf(dir, "sinav.fmt")));
    window.findChild<QTabWidget*>(u"Panels"_qs)->setCurrentIndex(2);
    window.show();
    auto* pane = window.findChild<SheetPane*>(u"SheetPane"_qs);
    ASSERT_TRUE(pane && pane->sheet().layout.sheet);
    // The first bubble of the last window, the answers 21-40.
    const std::vector<sheet::Bubble>& bubbles = pane->sheet().layout.sheet->sides[0].bubbles;
    const auto last = std::find_if(bubbles.begin(), bubbles.end(),
                                   [](const sheet::Bubble& b) { return b.window == 6; });
    ASSERT_NE(last, bubbles.end());
    const sheet::PointMm at = last->centre;
    EXPECT_GT(inkAround(*pane, at, 1.5), 5);
    window.designer().removeWindow(6);
    EXPECT_EQ(inkAround(*pane, at, 1.5), 0);
    window.designer().undoStack().undo();
    EXPECT_GT(inkAround(*pane, at, 1.5), 5);

    // A sheet the renderer cannot lay out is said, and no PDF is written.
    window.designer().reset(
        FormDocument::fromBytes("40=48=5=D=*= =\r\n01=01=40=45=1=D= =D0=S=\r\n"), {});
    EXPECT_FALSE(pane->sheet().layout.sheet);
    varnel::testing::DialogHand hand;
    hand.answer(u"Tamam"_qs);
    EXPECT_FALSE(window.saveSheetPdf(dir.filePath(u"yok.pdf"_qs)));
    ASSERT_EQ(hand.seen().size(), 1u);
    EXPECT_TRUE(hand.seen()[0].text.startsWith(u"Bu formun kağıdı basılamıyor"_qs));
    EXPECT_FALSE(QFile::exists(dir.filePath(u"yok.pdf"_qs)));
}

TEST(DizgenSheet, PdfAndPrinterPagesAreTheSheetAtItsOwnScale) {
    QApplication& app = varnel::testing::app();
    (void)app;
    QTemporaryDir dir;
    DizgenWindow window(dir.path());
    ASSERT_TRUE(window.openForm(copyOf(dir, "deneme.fmt")));  // two-sided
    const QString pdf = dir.filePath(u"kagit.pdf"_qs);
    ASSERT_TRUE(window.saveSheetPdf(pdf));
    const auto info = runTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.out.contains(QRegularExpression(u"Pages: +2\n"_qs))) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(u"595 x 842 pts (A4)"_qs)) << info.out.toStdString();

    const DesignedSheet s = designedSheet(window.designer().document(), window.designer().path());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = dir.filePath(u"yazici.pdf"_qs);
    printer.setOutputFileName(printed);
    ASSERT_TRUE(printSheet(printer, *s.layout.sheet, s.texts));
    const std::vector<QImage> a = varnel::testing::rasterise(pdf, dir.filePath(u"a"_qs), 50);
    const std::vector<QImage> b = varnel::testing::rasterise(printed, dir.filePath(u"b"_qs), 50);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    for (std::size_t page = 0; page < a.size(); ++page) {
        ASSERT_EQ(a[page].size(), b[page].size());
        qint64 differing = 0;
        for (int y = 0; y < a[page].height(); ++y)
            for (int x = 0; x < a[page].width(); ++x)
                if (std::abs(a[page].constScanLine(y)[x] - b[page].constScanLine(y)[x]) > 96)
                    ++differing;
        // Edges may round to the next pixel; a page fitted or shifted differs all over.
        EXPECT_LT(differing, a[page].width() * a[page].height() / 200) << "page " << page + 1;
    }

    // Before an edit is saved, the sheet's QR code would name bytes no file has: asked first.
    window.designer().removeWindow(7);
    varnel::testing::DialogHand hand;
    hand.answer(u"&Hayır"_qs);
    EXPECT_TRUE(window.saveSheetPdf(dir.filePath(u"taslak.pdf"_qs)));
    ASSERT_EQ(hand.seen().size(), 1u);
    EXPECT_TRUE(hand.seen()[0].text.startsWith(u"Form kaydedilmedi."_qs));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"taslak.pdf"_qs)));
}
