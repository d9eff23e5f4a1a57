#pragma once
// What a form may not ask of the reader it is read on: the batch start refuses such a form
// with the reasons, rather than reading beyond a mark table or the reader's own tables.

#include <QStringList>

#include "formdef/form.h"
#include "settings/settings.h"

namespace varnel {

// Mark table of an SR-410 reader: positions across and lines along the sheet.
inline constexpr int kSr410Positions = 16;
inline constexpr int kSr410Lines = 117;
// Darkest level a reader reports; the threshold and the upper limit must lie within.
inline constexpr int kDarkestLevel = 15;

// The operator's texts for everything the form asks beyond the chosen reader, in the order
// form, windows, threshold, upper limit; empty when the batch may start.
QStringList batchLimitProblems(const FormDefinition& form, const Settings& settings);

}  // namespace varnel
