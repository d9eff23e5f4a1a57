/*
 * Fills the texts in ctx.WindowText from the form's fixed values, counters and label lists,
 * through the pure functions of completion.h, and copies form and settings values into the
 * decoders' options. Labels are mapped over the text already held there, so a window must be
 * decoded first.
 */
#include "backend/window_completion.h"

#include "backend/completion.h"
#include "decode/charset.h"
#include "decode/decoders.h"

namespace varnel {

void applyFixedValue(ReaderContext& ctx, int i) {
    const WindowDef& w = ctx.form.window(i);
    ctx.WindowText[i] = fixedValueText(w.FixedValue, w.OutWidth);
}

void applyCounter(ReaderContext& ctx, int i) {
    WindowDef& w = ctx.form.window(i);
    // The text is taken before the counter advances; the next value stays in the form, so a second
    // call for one sheet uses up another number.
    ctx.WindowText[i] = counterText(w.CounterValue, w.OutWidth);
    w.CounterValue = nextCounterValue(w.CounterValue);
}

LabelSymbols labelSymbols(const FormDefinition& form) {
    return {form.MultiMarkSymbol, form.BlankSymbol};
}

void applyLabels(ReaderContext& ctx, int i) {
    const WindowDef& w = ctx.form.window(i);
    if (isLabelList(w.Cozx))
        ctx.WindowText[i] = mapLabels(ctx.WindowText[i], w.Cozx, labelSymbols(ctx.form));
}

void applyLabelsToAll(ReaderContext& ctx) {
    for (int i = 1; i <= ctx.form.WindowCount; ++i) applyLabels(ctx, i);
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
