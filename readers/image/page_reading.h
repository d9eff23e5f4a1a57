#pragma once
// One page image read against the batch's form: the sheet found on it, its QR code checked,
// every bubble of its side measured into the mark grid, the doubtful windows and their crops,
// the bar codes of its barcode windows. A page that cannot be read says why.

#include <QString>
#include <opencv2/core.hpp>
#include <vector>

#include "backend/sheet.h"
#include "decode/marks.h"
#include "device/operator.h"
#include "formdef/form.h"
#include "sheet/sheet_code.h"
#include "sheet/sheet_geometry.h"

namespace varnel::image {

// What every page of a batch is read against.
struct PageExpect {
    const FormDefinition* form = nullptr;
    const sheet::SheetGeometry* geometry = nullptr;
    QString formName;  // the form file's name without ".fmt"
    QString checksum;  // of the form file's bytes
};

// A page of a source: the file, the page in it from 1.
struct PageRef {
    QString file;
    int page = 1;
};

struct BubbleRead {
    int window = 0, line = 0, position = 0;
    int level = 0;
};

struct PageReading {
    PageRef ref;
    bool ok = false;
    QString reason;  // Turkish, when the page is not a readable sheet of the form
    sheet::Side side = sheet::Side::Front;
    bool upsideDown = false;
    int linesRead = 0;  // the timing track's bars found
    cv::Matx33d mmToPx = cv::Matx33d::eye();
    MarkGrid grid;
    std::vector<BubbleRead> bubbles;  // every bubble of the side, as read
    std::vector<DoubtfulWindow> doubtful;
    std::vector<std::pair<int, QString>> barcodes;  // barcode window, its code
};

// Reads a decoded page. Never throws; a failure is a reading with a reason.
PageReading readPageImage(const cv::Mat& grey, const PageExpect& expect);

// Page, decoded and read.
PageReading readPageFile(const PageRef& ref, const PageExpect& expect);

// The window's area of a read page, upright, at `pxPerMm`, with a caption.
PagePicture windowCrop(const cv::Mat& grey, const cv::Matx33d& mmToPx, const sheet::BoxMm& area,
                       double pxPerMm, const QString& caption, int longest = 900);

}  // namespace varnel::image
