#pragma once
// What a form definition holds that the readers cannot read.

#include <QString>
#include <vector>

#include "formdef/form.h"

namespace varnel {

// Reading lines and mark positions of the Sekonic USB reader's mark table.
inline constexpr int kSheetReadingLines = 155;
inline constexpr int kSheetPositions = 48;

// Shown by the batch start for a form with more than kMaxWindows window lines.
inline const QString& tooManyWindowsMessage() {
    static const QString text =
        QStringLiteral("Form dosyasında 500'den fazla pencere var. Bu form okunamaz.");
    return text;
}

struct FormWarning {
    enum class Kind { TooManyWindows, LineBeyondSheet, PositionBeyondSheet, Damaged };
    Kind kind;
    int window;  // 0 for the form as a whole
    QString text;
};

// The warnings of a form, the form's own first, then window by window in order.
std::vector<FormWarning> formWarnings(const FormDefinition& form);

}  // namespace varnel
