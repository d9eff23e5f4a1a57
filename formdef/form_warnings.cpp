/*
 * Compares the header's line count and the window corners of a form with the size of the mark
 * table and collects a text for each excess, leaving the form itself unchanged.
 */
#include "formdef/form_warnings.h"

namespace varnel {

std::vector<FormWarning> formWarnings(const FormDefinition& form) {
    using Kind = FormWarning::Kind;
    std::vector<FormWarning> warnings;
    if (form.tooManyWindows) warnings.push_back({Kind::TooManyWindows, 0, tooManyWindowsMessage()});
    if (form.ReadingLineCount > kSheetReadingLines)
        warnings.push_back({Kind::LineBeyondSheet, 0,
                            QStringLiteral("Formun okuma satırı sayısı (%1) %2'ten fazla.")
                                .arg(form.ReadingLineCount)
                                .arg(kSheetReadingLines)});
    // Windows are numbered from 1 here, because 0 in a warning means the whole form.
    for (int i = 1; i <= static_cast<int>(form.windows.size()); ++i) {
        const WindowDef& w = form.window(i);
        if (w.x1 > kSheetReadingLines || w.x2 > kSheetReadingLines)
            warnings.push_back(
                {Kind::LineBeyondSheet, i,
                 QStringLiteral("%1 nolu pencere %2. okuma satırını aşıyor (satır %3 - %4).")
                     .arg(i)
                     .arg(kSheetReadingLines)
                     .arg(w.x1)
                     .arg(w.x2)});
        if (w.y1 > kSheetPositions || w.y2 > kSheetPositions)
            warnings.push_back(
                {Kind::PositionBeyondSheet, i,
                 QStringLiteral("%1 nolu pencere %2. pozisyonu aşıyor (pozisyon %3 - %4).")
                     .arg(i)
                     .arg(kSheetPositions)
                     .arg(w.y1)
                     .arg(w.y2)});
    }
    return warnings;
}

}  // namespace varnel
