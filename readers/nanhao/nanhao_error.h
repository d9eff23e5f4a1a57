#pragma once
// The Nanhao reader's two-character error codes as operator questions.

#include <QString>

#include "backend/error_routine.h"
#include "device/operator.h"

namespace varnel {

// The text of an error code without the question line; empty for "00" (no error).
QString nanhaoCodeText(const QString& code);

// Asks the operator about `code` (Yes and No, no title) and sets `code` to "00".
// None for no error, GoOn when the operator answered Yes, Stop when No (the open files
// closed first through the hooks). "16" (tray empty) is reported to the hooks before the
// question, whatever the answer.
ErrorAnswer Nanhao_Error_Text(QString& code, Operator& op, const ErrorHooks& hooks);

}  // namespace varnel
