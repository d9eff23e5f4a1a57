#pragma once
// Where the printed sheet lies on a page image, from the page's own marks: the four corner
// marks (their shapes tell an upside-down page), then every bar of the timing track and every
// position mark, fitted with one homography from the sheet's millimetres to the image's
// pixels. Works at any resolution and under a phone's perspective; never a fixed pixel grid.

#include <QString>
#include <opencv2/core.hpp>

#include "sheet/sheet_geometry.h"

namespace varnel::image {

struct Registration {
    bool ok = false;
    QString reason;           // Turkish, when the sheet was not found
    bool upsideDown = false;  // the page was fed turned; mmToPx already turns it
    cv::Matx33d mmToPx = cv::Matx33d::eye();
    double pxPerMm = 0;        // the scale at the page's centre
    double blackRatio = 0.05;  // the timing bars' grey as a share of the paper's white there
    cv::Mat white;             // the paper's white, one pixel a `whiteStep` pixels of the image
    double whiteStep = 1;
    int barsFound = 0;   // timing bars and position marks that took part in the fit
    int linesFound = 0;  // the timing track's bars among them: the page's reading lines

    cv::Point2d toPx(const sheet::PointMm& p) const;
    // The paper's white around image pixel p.
    double whiteAt(const cv::Point2d& p) const;
};

Registration registerPage(const cv::Mat& grey, const sheet::SheetGeometry& g);

}  // namespace varnel::image
