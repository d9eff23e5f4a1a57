#pragma once
// How dark a bubble is, 0 (clean paper) to 15 (print black), against the paper's white and
// the print's black of the page it is on.
//
// The rule: the level is the mean darkness inside the bubble's outline (the outline itself
// and a rim inside it are left out, so a printed outline reads 0). When the pencil inside
// covers at least a sixth of it and reaches across most of its width and height (a partial
// fill, a tick, a cross), the level is the darkness of that pencil instead: a tick or a
// cross is a mark, as dark as its strokes. An eraser's smudge is light all over and keeps its
// mean; a stray dot or the printed label reaches across too little to count as strokes.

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
