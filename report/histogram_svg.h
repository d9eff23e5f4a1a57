#pragma once
// The histogram of the scores as inline SVG.

#include <QString>

#include "report/analysis.h"

namespace varnel::report {

// One <svg> element: a bar a histogram bin, its count above it, its scores below it.
QString histogramSvg(const Analysis& analysis);

}  // namespace varnel::report
