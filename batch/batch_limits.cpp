/*
 * Gathers the form's refusals, the reader's own objections and an out-of-range upper limit into
 * one list of texts, and the batch start refuses the form on any entry.
 */
#include "batch/batch_limits.h"

namespace varnel {

QStringList batchLimitProblems(const FormDefinition& form, const Settings& settings,
                               const ReaderBackend& reader) {
    const std::vector<FormCheck> checks = formChecks(form, true);
    QStringList problems;
    // The form's window count before the reader's limits, its values after them.
    auto refusals = [&](bool windowCount) {
        // Called with true and then false, so each refusal is listed once; checks of another
        // severity are dropped.
        for (const FormCheck& c : checks)
            if (c.severity == FormCheck::Severity::Refusal &&
                (c.kind == FormCheck::Kind::TooManyWindows) == windowCount)
                problems.append(c.text);
    };
    refusals(true);
    problems += reader.formLimits(form);
    refusals(false);
    // Both ends pass: 0 and kDarkestLevel are accepted, -1 is refused, and a limit switched off is
    // not looked at.
    if (settings.UpperLimitOn == 1 &&
        (settings.UpperLimit < 0 || settings.UpperLimit > kDarkestLevel))
        problems.append(QStringLiteral("Üst sınır (%1) 0 ile %2 arasında olmalı.")
                            .arg(settings.UpperLimit)
                            .arg(kDarkestLevel));
    return problems;
}

}  // namespace varnel
