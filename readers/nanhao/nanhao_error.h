#pragma once
// The Nanhao reader's two-character error codes as operator questions.

#include <QString>

#include "backend/reader_condition.h"

namespace varnel {

// The text of an error code without the question line; empty for "00" (no error).
QString nanhaoCodeText(const QString& code);

// The condition of `code` for the engine to settle, and `code` set to "00": no question for
// "00" (no error), else the code's text and "Devam edilecek mi?" (Yes and No, no title); "16"
// is the empty tray.
ReaderCondition Nanhao_Error_Text(QString& code);

}  // namespace varnel
