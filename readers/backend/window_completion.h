#pragma once
// The completion rules a reader applies to the sheet in hand while it decodes: fixed values,
// counters and label lists of the batch's form, and the decoders' form-wide options.

#include "backend/completion.h"
#include "backend/reader_backend.h"

namespace varnel {

struct DecodeOptions;

// The fixed value of "D" window i; the counter of "R" window i, which then advances.
void applyFixedValue(const ReaderContext& ctx, Sheet& sheet, int i);
void applyCounter(const ReaderContext& ctx, Sheet& sheet, int i);
// The label mapping of window i (a Cozx holding "~"), and of every window.
void applyLabels(const ReaderContext& ctx, WindowTexts& WindowText, int i);
void applyLabelsToAll(const ReaderContext& ctx, WindowTexts& WindowText);

// The symbols the label mapping writes for blanks and multiple marks.
LabelSymbols labelSymbols(const FormDefinition& form);

// The decoders' form-wide options from the batch's form and the settings.
DecodeOptions decodeOptions(const ReaderContext& ctx);

}  // namespace varnel
