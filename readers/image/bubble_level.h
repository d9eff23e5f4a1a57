#pragma once
// How dark a bubble is, 0 (clean paper) to 15 (print black), against the paper's white and
// the print's black of the page it is on.
//
// The rule: the level is the mean darkness inside the bubble's outline (the outline itself
// and a rim inside it are left out, so a printed outline reads 0). When the pencil inside
// (darker than halfway to the print's black) covers at least a sixth of it and reaches across
// 60 % of its width or height and 45 % of the other (a tick, a cross, a fill from the bottom
// up), the level is the darkness of that pencil instead, taken at the cores of its strokes: a
// tick or a cross is a mark as dark as a fill of the same pencil. Strokes narrower than the
// scan's blur show lighter than their pencil, so where the pencil covers less than 60 % of the
// inside a core 70 % as dark as the print counts as black. An eraser's smudge is light all
// over and keeps its mean; a stray dot or the printed label covers too little to count.

#include <opencv2/core.hpp>

#include "image/page_registration.h"
#include "sheet/sheet_geometry.h"

namespace varnel::image {

// The share of the outline's half-axes that is looked at.
inline constexpr double kInsideShare = 0.75;

struct BubbleInk {
    int level = 0;         // 0-15 by the rule above
    int meanLevel = 0;     // 0-15: the mean darkness alone
    bool strokes = false;  // the pencil reaches across: the level is its darkness
};

BubbleInk bubbleInk(const cv::Mat& grey, const Registration& r, const sheet::PointMm& centre,
                    double widthMm, double heightMm);

}  // namespace varnel::image
