#pragma once
// Page images from the files of a folder: how many pages a file holds and one page as 8-bit
// grey. PNG, JPEG and TIFF (multi-page and group 4 bilevel among them) through OpenCV, PDF
// through Poppler. A file is only ever read.

#include <QString>
#include <opencv2/core.hpp>

namespace varnel::image {

// A scanned PDF page is rendered at the resolution of its scan (the image that covers it),
// within these bounds; a page without such an image at the sheets' scanning resolution.
inline constexpr double kPdfDpi = 200;
inline constexpr double kPdfMinDpi = 100;
inline constexpr double kPdfMaxDpi = 600;

// True for the names the folder source reads: ".png", ".jpg", ".jpeg", ".tif", ".tiff",
// ".pdf", whatever their case.
bool isPageFileName(const QString& name);

struct PageCount {
    int pages = 0;  // 0 when the file cannot be read
    QString error;  // Turkish, when it cannot
};

PageCount countPages(const QString& path);

struct PageImage {
    cv::Mat grey;   // CV_8UC1; empty when the page cannot be read
    QString error;  // Turkish, when it cannot
};

// Page `page` (from 1) of the file.
PageImage readPage(const QString& path, int page);

}  // namespace varnel::image
