#include "batch/batch_limits.h"

#include "formdef/form_warnings.h"
#include "formdef/nanhao_script.h"
#include "text/number.h"

namespace varnel {

namespace {

void sr410Problems(const FormDefinition& form, QStringList& problems) {
    for (int i = 1; i <= static_cast<int>(form.windows.size()); ++i) {
        const WindowDef& w = form.window(i);
        if (w.x1 > kSr410Lines || w.x2 > kSr410Lines)
            problems.append(
                QStringLiteral("%1 nolu pencere %2. okuma satırını aşıyor (satır %3 - %4).")
                    .arg(i)
                    .arg(kSr410Lines)
                    .arg(w.x1)
                    .arg(w.x2));
        if (w.y1 > kSr410Positions || w.y2 > kSr410Positions)
            problems.append(
                QStringLiteral("%1 nolu pencere %2. pozisyonu aşıyor (pozisyon %3 - %4).")
                    .arg(i)
                    .arg(kSr410Positions)
                    .arg(w.y1)
                    .arg(w.y2));
    }
}

bool levelFits(double value) {
    return value >= 0 && value <= kDarkestLevel;
}

}  // namespace

QStringList batchLimitProblems(const FormDefinition& form, const Settings& settings) {
    QStringList problems;
    const bool usb = !settings.nanhao && settings.usb();
    for (const FormWarning& warning : formWarnings(form)) {
        // The USB mark table bounds lines and positions; the serial reader cuts the windows
        // itself and the Nanhao reader is given them as a script.
        if (warning.kind == FormWarning::Kind::TooManyWindows || usb) problems.append(warning.text);
    }
    if (!settings.nanhao && settings.serial() && settings.sr410()) sr410Problems(form, problems);
    if (settings.nanhao) {
        FormDefinition copy = form;  // the script writer rewrites box windows
        const NanhaoScript script = buildNanhaoScript(copy);
        if (!script.ok()) problems.append(script.error);
    }
    const double threshold = textNumber(QStringLiteral("&H") + form.ThresholdHex);
    if (!levelFits(threshold))
        problems.append(QStringLiteral("Formun eşik değeri (%1) 0 ile %2 arasında olmalı.")
                            .arg(form.ThresholdHex)
                            .arg(kDarkestLevel));
    if (settings.UpperLimitOn == 1 && !levelFits(settings.UpperLimit))
        problems.append(QStringLiteral("Üst sınır (%1) 0 ile %2 arasında olmalı.")
                            .arg(settings.UpperLimit)
                            .arg(kDarkestLevel));
    return problems;
}

}  // namespace varnel
