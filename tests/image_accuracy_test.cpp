// Whole batches of scanned sheets of the sample forms, answered at random and marked as
// people mark them, under every distortion set: the data file holds exactly the lines the
// deck generator expects, a doubtful window reaching it only through the operator, and every
// page that must not read is an error sheet. The full figure (1,000 sheets a set) is the
// benchmark's.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tests/support/gui_app.h"
#include "tests/support/page_accuracy.h"

using namespace varnel;
using varnel::testing::AccuracyRun;

TEST(ImageAccuracy, RandomSheetsOfTheSampleFormsReadToTheGeneratorsLines) {
    varnel::testing::guiApp();
    // Every set and dpi once, the sample forms in turn; each run has a sheet fed upside down
    // and a page that must not read.
    const AccuracyRun runs[] = {
        {QStringLiteral("sinav"), QStringLiteral("clean"), 150, 6, 3},
        {QStringLiteral("deneme"), QStringLiteral("clean"), 200, 5, 4},
        {QStringLiteral("anket"), QStringLiteral("clean"), 300, 6, 5},
        {QStringLiteral("kurs"), QStringLiteral("scanner"), 150, 6, 6},
        {QStringLiteral("sinav"), QStringLiteral("scanner"), 200, 6, 7},
        {QStringLiteral("deneme"), QStringLiteral("scanner"), 300, 5, 8},
        {QStringLiteral("anket"), QStringLiteral("bilevel"), 150, 6, 9},
        {QStringLiteral("kurs"), QStringLiteral("bilevel"), 200, 6, 10},
        {QStringLiteral("sinav"), QStringLiteral("bilevel"), 300, 6, 11},
        {QStringLiteral("deneme"), QStringLiteral("phone"), 200, 5, 12},
        // Its fifth page is a photo whose top right corner mark touches the photo's edge.
        {QStringLiteral("kurs"), QStringLiteral("phone"), 200, 6, 9},
    };
    for (const AccuracyRun& run : runs) {
        SCOPED_TRACE((run.form + u' ' + run.set + u' ' + QString::number(run.dpi)).toStdString());
        QTemporaryDir dir;
        const varnel::testing::AccuracyCount c = varnel::testing::readScannedBatch(run, dir.path());
        EXPECT_GT(c.chars, 0);
        EXPECT_EQ(c.wrong, 0) << c.wrongLines.join(u'\n').toStdString();
        EXPECT_GT(c.mustNotRead, 0);
        EXPECT_EQ(c.refused, c.mustNotRead);
        std::printf(
            "%s %s %d: %ld pages, %ld characters, %ld wrong, %ld asked (%ld read "
            "otherwise), %ld of %ld refused\n",
            qPrintable(run.form), qPrintable(run.set), run.dpi, c.pages, c.chars, c.wrong, c.asked,
            c.caught, c.refused, c.mustNotRead);
    }
}
