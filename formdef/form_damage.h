#pragma once
// What makes a form file no form at all: read anyway, it would give batches of blank or
// garbled lines. The batch start refuses such a form, and varnel-form warns of the same.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "formdef/form.h"

namespace varnel {

// The reasons, in the operator's words, why the form read from `bytes` cannot be a form: no
// window, no reading line, bytes a Windows-1254 form never holds (NUL and other control
// characters), a file saved as UTF-8 with letters beyond ASCII, a window at a line or
// position below 1. Empty for a sound form.
QStringList formDamage(const QByteArray& bytes, const FormDefinition& form);

// The same for the form file at `path` (read as `form`); a file that cannot be read gives no
// reason here, the reading itself says so.
QStringList formFileDamage(const QString& path, const FormDefinition& form);

// The batch start's message for a damaged form: the form's file named, then the reasons.
QString formDamageMessage(const QString& formFile, const QStringList& reasons);

}  // namespace varnel
