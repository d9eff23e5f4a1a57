#include "batch/sheet_cycle.h"

#include "batch/batch_start.h"
#include "batch/nanhao_turn.h"
#include "batch/record_check.h"
#include "batch/serial_turn.h"
#include "decode/decoders.h"
#include "device/usb_error_text.h"
#include "text/number.h"

namespace varnel {

namespace {

// The status "Ön Yüz Okuma Çizgisi Hatası": with a second tray the sheet is put aside.
constexpr std::int32_t kFrontLineFault = 0x41120003;
constexpr int kUsbColumns = 48;

enum class Decision { None = 0, Retry = 1, Stop = 2 };

Decision usbError(ProgramState& state, std::int32_t status) {
    const auto answer =
        Usb_Error_Text(state.op, state.settings, status, [&state] { closeOpenFiles(state); });
    // The tray-empty question leaves the button on "Devam", whatever the answer.
    if (usbStatusKey(status) == u"40110000") state.Command1Caption = QStringLiteral("Devam");
    return answer == 1 ? Decision::Retry : answer == 2 ? Decision::Stop : Decision::None;
}

// The turn runs only once the set-up has loaded the whole routine table.
std::int32_t status(ProgramState& state) {
    return state.omr.OMR_GetStatus();
}

void eject(ProgramState& state, std::int16_t tray) {
    state.omr.OMR_EjectSheet(tray);
}

void readMarks(ProgramState& state, std::int16_t side) {
    state.omr.OMR_GetMarks(side, &state.markReadInfo, state.usbMarks.data());
}

// Window i's text from the mark table by its Tip; false when no decoder applies.
bool decodeWindow(ProgramState& state, const DecodeOptions& o, int i, int t, bool backSide) {
    const WindowDef& w = state.batch.form.window(i);
    const UsbMarks& m = state.usbMarks;
    const QString YonuX = w.YonuX();
    QString text;
    if (w.Tip == u"K" && !backSide)
        text = USB_Kutu_Coz(m, o, w.x1, w.x2, w.y1, w.y2, t, w.Cozx, YonuX, w.Araligi);
    else if (w.Tip == u"T")
        text = USB_Ts_Coz(m, o, w.x1, w.x2, w.y1, w.y2, t, w.Cozx, YonuX, w.Araligi);
    else if (w.Tip == u"H")
        text = USB_Hr_Coz(m, o, w.x1, w.x2, w.y1, w.y2, t, w.Cozx, YonuX, w.Araligi);
    else if (w.Tip == u"C")
        text = USB_Ts_Coz_Coklu(m, o, w.x1, w.x2, w.y1, w.y2, t, w.Cozx, YonuX, w.Araligi);
    else if (w.Tip == u"M")
        text = USB_Hr_Coz_Coklu(m, o, w.x1, w.x2, w.y1, w.y2, t, w.Cozx, YonuX);
    else
        return false;
    state.WindowText[i] = text;
    return true;
}

void decodeSheet(ProgramState& state) {
    const FormDefinition& form = state.batch.form;
    const DecodeOptions o = decodeOptions(state);
    const int t = textInt16(QStringLiteral("&H") + form.ThresholdHex);
    const int lastFront = form.FirstBackWindow < 1 ? form.WindowCount : form.FirstBackWindow - 1;
    for (int i = 1; i <= lastFront; ++i) {
        const QChar kind = form.window(i).kind();
        if (kind == u'D')
            applyFixedValue(state, i);
        else if (kind == u'R')
            applyCounter(state, i);
        else
            decodeWindow(state, o, i, t, false);
    }
    if (state.settings.duplexPaper) {
        readMarks(state, 1);
        // A form without back-side windows takes nothing from the back.
        if (form.FirstBackWindow >= 1) {
            for (int i = form.FirstBackWindow; i <= form.WindowCount; ++i) {
                if (form.window(i).kind() == u'D')
                    applyFixedValue(state, i);
                else
                    decodeWindow(state, o, i, t, true);
            }
        }
    }
    applyLabelsToAll(state);
}

}  // namespace

DecodeOptions decodeOptions(const ProgramState& state) {
    DecodeOptions o;
    o.reversed = state.batch.form.reversed();
    o.doubleSidedPaper = state.settings.duplexPaper;
    o.MultiMarkSymbol = state.batch.form.MultiMarkSymbol;
    o.BlankSymbol = state.batch.form.BlankSymbol;
    o.UpperLimitOn = state.settings.UpperLimitOn;
    o.UpperLimit = state.settings.UpperLimit;
    return o;
}

TurnOutcome usbTurn(ProgramState& state) {
    const Settings& settings = state.settings;
    const int lines = state.batch.form.ReadingLineCount;
    MarkReadInfo& info = state.markReadInfo;
    for (;;) {
        info.first = 0;
        state.omr.OMR_FeedSheet();
        std::int32_t s = status(state);
        if (settings.secondTray && s == kFrontLineFault) return TurnOutcome::ErrorSheet;
        if (s != 0) {
            const Decision d = usbError(state, s);
            if (d == Decision::Retry) continue;
            if (d == Decision::Stop) return TurnOutcome::EndBatch;
        }
        info.LinesRead = lines;
        info.ColumnCount = kUsbColumns;
        readMarks(state, 0);

        if (info.LinesRead != lines) {
            const QString question = QStringLiteral("Okuma çizgisi sayısı yanlış ") + u' ' +
                                     QString::number(info.LinesRead) + u'\r' +
                                     QStringLiteral("Devam edilecek mi?");
            if (!settings.secondTray) {
                const bool goOn = state.op.message(question, Buttons::YesNo) == Answer::Yes;
                eject(state, 2);
                if (goOn) continue;
                return TurnOutcome::EndBatch;
            }
            if (settings.StopOnError != 1) {
                eject(state, 2);
                return TurnOutcome::ErrorSheet;
            }
            if (state.op.message(question, Buttons::YesNo) == Answer::Yes) {
                eject(state, 2);
                continue;
            }
        }
        s = status(state);
        if (s != 0) {
            const Decision d = usbError(state, s);
            if (d == Decision::Retry) continue;
            if (d == Decision::Stop) return TurnOutcome::EndBatch;
        }
        decodeSheet(state);
        return TurnOutcome::Sheet;
    }
}

void runSheetCycle(ProgramState& state) {
    state.batch.PrintCount = 0;
    for (;;) {
        if (state.batch.StopRequested == 1) {
            state.batch.StopRequested = 0;
            state.op.setDefaultButton(Control::Command1);
            state.Command1Caption = QStringLiteral("Devam");
            state.op.setText(Control::Command1, state.Command1Caption);
            break;
        }
        state.DisplayText.clear();
        if (state.events.turnStarted) state.events.turnStarted();
        state.op.yield();

        const bool nanhao = state.settings.nanhao;
        TurnOutcome outcome;
        if (nanhao)
            outcome = nanhaoTurn(state);
        else if (state.settings.usb())
            outcome = usbTurn(state);
        else
            outcome = serialTurn(state);

        if (outcome == TurnOutcome::EndBatch) break;
        if (outcome == TurnOutcome::Sheet) checkAndOutput(state);
        if (outcome == TurnOutcome::ErrorSheet) errorSheetOutput(state);
        if (nanhao) nanhaoPause(state);
    }
    restoreIdleButtons(state);
    if (state.events.batchEnded) state.events.batchEnded();
}

}  // namespace varnel
