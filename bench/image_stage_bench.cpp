/*
 * Reads one page image outside the benchmark runner: the first argument names the sample form that
 * the expected sheet is laid out from, the second the image file, and the reading's result is
 * printed.
 */
#include <cstdio>

#include "image/page_file.h"
#include "image/page_reading.h"
#include "tests/support/gui_app.h"
#include "tests/support/page_accuracy.h"
using namespace varnel;
int main(int, char** argv) {
    varnel::testing::guiApp();
    QByteArray bytes = testing::accuracy::sampleBytes(QString::fromLatin1(argv[1]));
    FormDefinition form = parseFormDefinition(splitTextLines(fromCp1254(bytes)));
    sheet::SheetGeometry g = *sheet::layoutSheet(form).sheet;
    image::PageExpect e{&form, &g, QString::fromLatin1(argv[1]), sheet::formChecksum(bytes)};
    auto r = image::readPageImage(image::readPage(QString::fromLocal8Bit(argv[2]), 1).grey, e);
    std::printf("ok %d reason %s\n", r.ok, qPrintable(r.reason));
}
