/*
 * Has pdftoppm write one numbered PGM file per page beside `prefix`, then loads those files back
 * in page order.
 */
#pragma once
// The pages of a PDF as Poppler's pdftoppm rasterises them, 8-bit grey.

#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "tests/support/tool_run.h"

namespace varnel::testing {

inline std::vector<QImage> rasterise(const QString& pdf, const QString& prefix, int dpi) {
    const ToolRun r =
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), pdf, prefix});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    std::vector<QImage> pages;
    for (int n = 1;; ++n) {
        // Numbering starts at 1, and the first number without a readable file ends the list.
        QImage page(prefix + QStringLiteral("-%1.pgm").arg(n));
        if (page.isNull()) break;
        pages.push_back(page.convertToFormat(QImage::Format_Grayscale8));
    }
    return pages;
}

}  // namespace varnel::testing
