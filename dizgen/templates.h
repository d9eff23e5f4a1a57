#pragma once
// The starting forms "Yeni" offers: ordinary form files of samples/templates, built into the
// program, and an empty form.

#include <QString>
#include <optional>
#include <vector>

#include "formdef/form_document.h"

namespace varnel::dizgen {

struct FormTemplate {
    QString resource;  // empty for the empty form
    QString title;
};

const std::vector<FormTemplate>& formTemplates();
FormDocument templateDocument(const FormTemplate& t);

}  // namespace varnel::dizgen
