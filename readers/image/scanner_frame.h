#pragma once
// A scanner's frame, as SANE hands it over, turned into an 8-bit grey page: grey or RGB, 1, 8
// or 16 bits a sample (16-bit samples in this machine's byte order, a 1-bit grey sample 1 for
// black), every line `bytes_per_line` long whatever its pixels need. The number of lines is
// what arrived: a hand-scanner or a feeder may not know it before (lines -1).

#include <sane/sane.h>

#include <cstddef>
#include <opencv2/core.hpp>

namespace varnel::image {

// Whether a frame of these parameters can be turned into a page.
bool frameReadable(const SANE_Parameters& p);

// The page of the frame's bytes; a partial last line is dropped. Empty when the frame cannot
// be read or holds no whole line.
cv::Mat frameToGrey(const SANE_Parameters& p, const unsigned char* bytes, std::size_t size);

}  // namespace varnel::image
