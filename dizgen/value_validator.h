#pragma once
// Keeps out of a form value what the file cannot hold: "=", line ends, NUL and characters
// Windows-1254 has no byte for.

#include <QValidator>

#include "formdef/form_lines.h"

namespace varnel::dizgen {

class FormValueValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return fitsFormValue(input) ? Acceptable : Invalid;
    }
};

}  // namespace varnel::dizgen
