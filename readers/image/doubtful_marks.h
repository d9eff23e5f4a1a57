#pragma once
// Marks the reader of an image is not sure of. A bubble whose level lies within one step of
// the form's threshold is doubtful; so is a row of a one-mark window (T, H, K) whose darkest
// bubble is marked and the next darkest is one step lighter (the decoder would take the
// darker without a word). Two marked bubbles of the same level are no doubt: the decoders give
// the multiple-mark symbol for them, which the form's kinds deal with.

#include <compare>
#include <vector>

#include "decode/marks.h"
#include "formdef/form.h"

namespace varnel::image {

// A cell of the mark grid, both from 1.
struct MarkCell {
    int line = 0;
    int position = 0;
    auto operator<=>(const MarkCell&) const = default;
};

// The windows of a side (the front's, or the back-side windows) that hold a doubtful mark, in
// window order.
std::vector<int> doubtfulWindows(const FormDefinition& form, const MarkGrid& grid, int threshold,
                                 bool back);

// The cells that put window `window` in doubt (near the threshold, or the two darkest of a row
// in doubt), in grid order; none when it is not in doubt or is no window the record check
// decodes on that side.
std::vector<MarkCell> doubtfulCells(const FormDefinition& form, int window, const MarkGrid& grid,
                                    int threshold, bool back);

// The form's threshold as the decoders take it.
int formThreshold(const FormDefinition& form);

}  // namespace varnel::image
