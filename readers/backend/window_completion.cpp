/*
 * Fills in the window texts that marks alone do not give: fixed values, counter numbers and label
 * texts. The form is read through the context, while a counter's new value goes back through the
 * sheet's typed values. Label mapping replaces the decoded text in place, so it has to come after
 * the window's decoder.
 */
#include "backend/window_completion.h"

#include "backend/completion.h"
#include "decode/charset.h"
#include "decode/decoders.h"

namespace varnel {

void applyFixedValue(const ReaderContext& ctx, Sheet& sheet, int i) {
    const WindowDef& w = ctx.form.window(i);
    sheet.WindowText[i] = fixedValueText(w.FixedValue, w.OutWidth);
}

void applyCounter(const ReaderContext& ctx, Sheet& sheet, int i) {
    QString& counter = sheet.values.CounterValue(i);
    sheet.WindowText[i] = counterText(counter, ctx.form.window(i).OutWidth);
    // Advanced only after its text is written: the sheet in hand carries the old value, and the
    // next call starts from the new one.
    counter = nextCounterValue(counter);
}

LabelSymbols labelSymbols(const FormDefinition& form) {
    return {form.MultiMarkSymbol, form.BlankSymbol};
}

void applyLabels(const ReaderContext& ctx, WindowTexts& WindowText, int i) {
    const WindowDef& w = ctx.form.window(i);
    if (isLabelList(w.Cozx))
        WindowText[i] = mapLabels(WindowText[i], w.Cozx, labelSymbols(ctx.form));
}

void applyLabelsToAll(const ReaderContext& ctx, WindowTexts& WindowText) {
    for (int i = 1; i <= ctx.form.WindowCount; ++i) applyLabels(ctx, WindowText, i);
}

DecodeOptions decodeOptions(const ReaderContext& ctx) {
    DecodeOptions o;
    o.reversed = ctx.form.reversed();
    o.doubleSidedPaper = ctx.settings.duplexPaper;
    o.MultiMarkSymbol = ctx.form.MultiMarkSymbol;
    o.BlankSymbol = ctx.form.BlankSymbol;
    o.UpperLimitOn = ctx.settings.UpperLimitOn;
    o.UpperLimit = ctx.settings.UpperLimit;
    return o;
}

}  // namespace varnel
