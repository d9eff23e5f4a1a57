#pragma once
// The one decode step of a reader that sees the marks itself (the Sekonic USB reader through
// OMRAPI, or a reader of page images): the sheet's mark grids become the form's window texts.

#include "backend/reader_backend.h"
#include "decode/marks.h"

namespace varnel {

// Decodes the front's windows from `front` (fixed values, counters, every decoder, boxes
// included), then, when `back` is given, the back-side windows from it (fixed values and
// every decoder but the box; a form without back-side windows takes nothing from it), then
// maps the label lists of every window.
void decodeGrid(const ReaderContext& ctx, const MarkGrid& front, const MarkGrid* back,
                Sheet& sheet);

}  // namespace varnel
