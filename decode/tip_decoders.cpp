/*
 * Chooses a mark decoder from a window's Tip and runs it over that window's rectangle. Both
 * overloads of decodeByTip go through one template and differ only in the function table they
 * pass, so a Tip letter picks the same slot for either kind of mark table.
 */
#include "decode/tip_decoders.h"

namespace varnel {

namespace {

using Decoder = QString (*)(const MarkGrid&, const DecodeOptions&, int, int, int, int, int,
                            const QString&, const QString&, int);
using Sr410Decoder = QString (*)(const Sr410Marks&, const DecodeOptions&, int, int, int, int, int,
                                 const QString&, const QString&, int);

// One table's decoders; the multiple-mark line decoder ("M") takes no Araligi.
template <typename Marks, typename Fn, typename FnM>
struct Family {
    // box may be null, for a table without a box decoder; the other slots are called unchecked and
    // must be filled.
    Fn box, ts, hr, tsMulti;
    FnM hrMulti;
};

// YonuX borrows the second character of w.FieldCode, for "K2" the text "2", so w must stay
// unchanged during the call and a decoder must not keep the string afterwards.
template <typename Marks, typename Fn, typename FnM>
std::optional<QString> byTip(const Family<Marks, Fn, FnM>& f, const Marks& m,
                             const DecodeOptions& o, const WindowDef& w, int t, bool boxes) {
    // YonuX() without a copy of its one character, which every window of every sheet made.
    const QString YonuX =
        w.FieldCode.size() >= 2 ? QString::fromRawData(w.FieldCode.constData() + 1, 1) : QString();
    const auto run = [&](Fn fn) {
        return fn(m, o, w.x1, w.x2, w.y1, w.y2, t, w.Cozx, YonuX, w.Araligi);
    };
    // With boxes false or no box decoder, "K" matches none of the later letters either and ends at
    // nullopt.
    if (w.Tip == u"K" && boxes && f.box) return run(f.box);
    if (w.Tip == u"T") return run(f.ts);
    if (w.Tip == u"H") return run(f.hr);
    if (w.Tip == u"C") return run(f.tsMulti);
    if (w.Tip == u"M") return f.hrMulti(m, o, w.x1, w.x2, w.y1, w.y2, t, w.Cozx, YonuX);
    return std::nullopt;
}

using UsbFamily = Family<MarkGrid, Decoder,
                         QString (*)(const MarkGrid&, const DecodeOptions&, int, int, int, int, int,
                                     const QString&, const QString&)>;
using Sr410Family = Family<Sr410Marks, Sr410Decoder,
                           QString (*)(const Sr410Marks&, const DecodeOptions&, int, int, int, int,
                                       int, const QString&, const QString&)>;

// Filled by position: box, ts, hr, tsMulti, hrMulti. The first four share a type, so two swapped
// entries would still compile.
const UsbFamily kUsb{USB_Kutu_Coz, USB_Ts_Coz, USB_Hr_Coz, USB_Ts_Coz_Coklu, USB_Hr_Coz_Coklu};
const Sr410Family kSr410{nullptr, SR410TsCoz, SR410HrCoz, SR410TsCozCoklu, SR410HrCozCoklu};

}  // namespace

std::optional<QString> decodeByTip(const MarkGrid& m, const DecodeOptions& o, const WindowDef& w,
                                   int t, bool boxes) {
    return byTip(kUsb, m, o, w, t, boxes);
}

std::optional<QString> decodeByTip(const Sr410Marks& m, const DecodeOptions& o, const WindowDef& w,
                                   int t) {
    return byTip(kSr410, m, o, w, t, false);
}

}  // namespace varnel
