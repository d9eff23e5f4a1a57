/*
 * Fills a sheet's window texts from its mark grids, first the front windows, then the back ones if
 * a back grid is given. Fixed values and front-side counters bypass the marks, and the label lists
 * are applied once all texts stand.
 */
#include "backend/grid_decode.h"

#include <utility>

#include "backend/window_completion.h"
#include "decode/tip_decoders.h"
#include "text/number.h"

namespace varnel {

void decodeGrid(const ReaderContext& ctx, const MarkGrid& front, const MarkGrid* back,
                Sheet& sheet) {
    const FormDefinition& form = ctx.form;
    const DecodeOptions o = decodeOptions(ctx);
    const int t = textInt16(QStringLiteral("&H") + form.ThresholdHex);
    // When decodeByTip gives no text, the window keeps what it already held.
    const auto decode = [&](const MarkGrid& grid, int i, bool boxes) {
        if (auto text = decodeByTip(grid, o, form.window(i), t, boxes))
            sheet.WindowText[i] = std::move(*text);
    };
    // With FirstBackWindow 5 the front ends at window 4; below 1, every window is a front one.
    const int lastFront = form.FirstBackWindow < 1 ? form.WindowCount : form.FirstBackWindow - 1;
    for (int i = 1; i <= lastFront; ++i) {
        const QChar kind = form.window(i).kind();
        if (kind == u'D')
            applyFixedValue(ctx, sheet, i);
        else if (kind == u'R')
            applyCounter(ctx, sheet, i);
        else
            decode(front, i, true);
    }
    // Without a back grid the back windows are left untouched, fixed values included.
    if (back && form.FirstBackWindow >= 1) {
        for (int i = form.FirstBackWindow; i <= form.WindowCount; ++i) {
            if (form.window(i).kind() == u'D')
                applyFixedValue(ctx, sheet, i);
            else
                decode(*back, i, false);
        }
    }
    applyLabelsToAll(ctx, sheet.WindowText);
}

}  // namespace varnel
