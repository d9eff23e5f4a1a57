#pragma once
// The mark-table decoder that a window's Tip names: "K" the box, "T", "H", "C", "M". One choice
// for both tables, the USB reader's and the SR-410's.

#include <QString>
#include <optional>

#include "decode/decoders.h"
#include "decode/marks.h"
#include "formdef/form.h"

namespace varnel {

// Window w's text from the table with threshold t; nothing when its Tip names no decoder (the
// window keeps its text). Box windows are decoded only when `boxes` is set; the SR-410 table
// has no box decoder.
std::optional<QString> decodeByTip(const MarkGrid& m, const DecodeOptions& o, const WindowDef& w,
                                   int t, bool boxes);
std::optional<QString> decodeByTip(const Sr410Marks& m, const DecodeOptions& o, const WindowDef& w,
                                   int t);

}  // namespace varnel
