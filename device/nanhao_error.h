#pragma once
// The Nanhao reader's two-character error codes as operator questions.

#include <QString>
#include <cstdint>
#include <functional>

#include "device/operator.h"

namespace varnel {

// The text of an error code without the question line; empty for "00" (no error).
QString nanhaoErrorText(const QString& code);

// Asks the operator about `code` (Yes and No, no title) and sets `code` to "00".
// Returns 0 for no error, 1 when the operator answered Yes, 2 when No; a No first calls
// closeOpenFiles. "16" (tray empty) also turns "&Oku" into "Devam", whatever the answer.
std::int16_t Nanhao_Error_Text(QString& code, Operator& op,
                               const std::function<void()>& closeOpenFiles);

}  // namespace varnel
