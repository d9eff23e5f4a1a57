#pragma once
// The form inspector's picture of a form definition: one JSON object.

#include <QByteArray>
#include <vector>

#include "formdef/form.h"
#include "formdef/form_warnings.h"

namespace varnel {

// UTF-8 JSON: the header fields under their names, `windows` in window order and
// `warnings` as texts. Keys keep this order so that the output reads like the file.
QByteArray formDefinitionJson(const FormDefinition& form, const std::vector<FormWarning>& warnings);

}  // namespace varnel
