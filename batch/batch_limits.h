#pragma once
// What a form may not ask of the reader it is read on: the batch start refuses such a form
// with the reasons, rather than reading beyond a mark table or the reader's own tables. The
// form designer asks the same function.

#include <QStringList>

#include "backend/reader_backend.h"
#include "formdef/form.h"
#include "formdef/form_checks.h"
#include "settings/settings.h"

namespace varnel {

// The operator's texts for everything the form asks beyond the reader, in the order form,
// windows (the reader's own limits), threshold, upper limit; empty when the batch may start.
QStringList batchLimitProblems(const FormDefinition& form, const Settings& settings,
                               const ReaderBackend& reader);

}  // namespace varnel
