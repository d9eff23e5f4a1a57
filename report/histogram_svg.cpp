/*
 * Draws the bars, axes and labels of the score histogram in a fixed drawing area by appending SVG
 * elements to one string. The tallest bin sets the tick step and the top of the axis, and both the
 * grid lines and the bar heights are scaled by that same top. Horizontally the bins are placed by
 * their number of right answers; only the labels turn these into points. SVG's y grows downwards,
 * so heights are taken off the bottom of the plot.
 */
#include "report/histogram_svg.h"

#include <algorithm>

#include "report/figures.h"
#include "report/markup.h"

namespace varnel::report {

namespace {

constexpr int kWidth = 720, kHeight = 300;
constexpr int kLeft = 50, kRight = 10, kTop = 20, kBottom = 60;

QString binLabel(const HistogramBin& bin, double points) {
    // Example: 0 to 3 right answers at 2.5 points each give "0–7,5".
    const QString from = scoreTr(bin.fromRights * points);
    if (bin.fromRights == bin.toRights) return from;
    return from + QStringLiteral("–") + scoreTr(bin.toRights * points);
}

QString n(double v) {
    return QString::number(v, 'f', 1);
}

// A step of 1, 2 or 5 times a power of ten that gives the axis at most five steps.
int tickStep(int tallest) {
    // The steps run 1, 2, 5, 10, 20 and so on, and the first that fits wins: a tallest bar of 23
    // is over 5 and 10 but within 25, so the step is 5.
    for (int power = 1;; power *= 10)
        for (int m : {1, 2, 5})
            if (tallest <= 5 * m * power) return m * power;
}

}  // namespace

QString histogramSvg(const Analysis& a) {
    const int plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    // Starting from 1 keeps top above zero, so the divisions by it hold even with no bins or only
    // empty ones.
    int tallest = 1;
    for (const HistogramBin& b : a.histogram) tallest = std::max(tallest, b.count);
    const int step = tickStep(tallest);
    // Rounded up to a whole step: 23 with a step of 5 gives 25.
    const int top = (tallest + step - 1) / step * step;
    // The x axis counts raw scores, so a last bar of fewer scores is narrower, as it is.
    const int scores = a.histogram.empty() ? 1 : a.histogram.back().toRights + 1;
    // toRights is inclusive and the axis starts at 0: a last toRights of 20 means 21 scores of
    // about 31.4 units each.
    const double unit = plotW / double(scores);
    QString svg;
    svg += QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"histogram\" width=\"%1\" "
               "height=\"%2\" viewBox=\"0 0 %1 %2\" role=\"img\" "
               "aria-label=\"Puan dağılımı\">\n")
               .arg(kWidth)
               .arg(kHeight);
    for (int tick = 0; tick <= top; tick += step) {
        const double y = kTop + plotH - plotH * double(tick) / top;
        svg += QStringLiteral(
                   "<line class=\"tick\" x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"%4\"/>\n"
                   "<text x=\"%5\" y=\"%6\" text-anchor=\"end\" font-size=\"11\">%7</text>\n")
                   .arg(kLeft - 4)
                   .arg(n(y))
                   .arg(kLeft + plotW)
                   .arg(tick == 0 ? QStringLiteral("#444") : QStringLiteral("#ddd"))
                   .arg(kLeft - 6)
                   .arg(n(y + 4))
                   .arg(tick);
    }
    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\" stroke=\"#444\"/>\n")
               .arg(kLeft)
               .arg(kTop)
               .arg(kTop + plotH);
    const bool slanted = a.histogram.size() > 12;
    for (const HistogramBin& b : a.histogram) {
        const double width = unit * (b.toRights - b.fromRights + 1);
        const double h = plotH * double(b.count) / top;
        // The bar fills the middle 80% of its bin, so half of that, 0.4 of the width, leads from
        // its left edge to its centre.
        const double x = kLeft + unit * b.fromRights + width * 0.1;
        const double y = kTop + plotH - h;
        const double cx = x + width * 0.4;
        const QString label = binLabel(b, a.points);
        // The count fills both places of %1 first; the five strings then go in together, in one
        // pass.
        svg += QStringLiteral(
                   "<rect class=\"bar\" data-count=\"%1\" x=\"%2\" y=\"%3\" width=\"%4\" "
                   "height=\"%5\" fill=\"#4a7ab0\"><title>%6 puan: %1 öğrenci</title></rect>\n")
                   .arg(b.count)
                   .arg(n(x), n(y), n(width * 0.8), n(h), escaped(label));
        if (b.count > 0)
            svg +=
                QStringLiteral(
                    "<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" font-size=\"11\">%3</text>\n")
                    .arg(n(cx), n(y - 4))
                    .arg(b.count);
        const double ly = kTop + plotH + 14;
        if (slanted)
            svg += QStringLiteral(
                       "<text x=\"%1\" y=\"%2\" text-anchor=\"end\" font-size=\"10\" "
                       "transform=\"rotate(-45 %1 %2)\">%3</text>\n")
                       .arg(n(cx), n(ly), escaped(label));
        else
            svg +=
                QStringLiteral(
                    "<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" font-size=\"11\">%3</text>\n")
                    .arg(n(cx), n(ly), escaped(label));
    }
    svg += QStringLiteral(
               "<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" font-size=\"12\">Puan</text>\n")
               .arg(kLeft + plotW / 2)
               .arg(kHeight - 6);
    svg += QStringLiteral(
               "<text x=\"14\" y=\"%1\" text-anchor=\"middle\" font-size=\"12\" "
               "transform=\"rotate(-90 14 %1)\">Öğrenci sayısı</text>\n")
               .arg(kTop + plotH / 2);
    svg += QStringLiteral("</svg>\n");
    return svg;
}

}  // namespace varnel::report
