#pragma once
// Sizes of the window are kept in twips, as the program's layout was drawn; on screen they
// become pixels at the screen's logical resolution (15 twips a pixel at 96 dpi).

#include <QRect>
#include <cmath>

namespace varnel {

struct Twips {
    double perPixel = 15;

    int px(double twips) const { return static_cast<int>(std::lround(twips / perPixel)); }
    double twips(int pixels) const { return pixels * perPixel; }
    QRect rect(double left, double top, double width, double height) const {
        return {px(left), px(top), px(width), px(height)};
    }
};

}  // namespace varnel
