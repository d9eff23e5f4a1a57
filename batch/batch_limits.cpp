/*
 * Gathers the reasons to refuse a form into one list, without stopping at the first, so the
 * operator can see them together.
 */
#include "batch/batch_limits.h"

#include "formdef/form_warnings.h"
#include "text/number.h"

namespace varnel {

namespace {

bool levelFits(double value) {
    return value >= 0 && value <= kDarkestLevel;
}

}  // namespace

QStringList batchLimitProblems(const FormDefinition& form, const Settings& settings,
                               const ReaderBackend& reader) {
    QStringList problems;
    for (const FormWarning& warning : formWarnings(form))
        if (warning.kind == FormWarning::Kind::TooManyWindows) problems.append(warning.text);
    problems += reader.formLimits(form);
    // The digits are read as hexadecimal through the "&H" prefix: "A" is 10 and fits, "10" is 16
    // and is refused.
    const double threshold = textNumber(QStringLiteral("&H") + form.ThresholdHex);
    if (!levelFits(threshold))
        problems.append(QStringLiteral("Formun eşik değeri (%1) 0 ile %2 arasında olmalı.")
                            .arg(form.ThresholdHex)
                            .arg(kDarkestLevel));
    // An upper limit that is switched off is not checked, so a leftover value cannot block the
    // batch.
    if (settings.UpperLimitOn == 1 && !levelFits(settings.UpperLimit))
        problems.append(QStringLiteral("Üst sınır (%1) 0 ile %2 arasında olmalı.")
                            .arg(settings.UpperLimit)
                            .arg(kDarkestLevel));
    return problems;
}

}  // namespace varnel
