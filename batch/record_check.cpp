#include "batch/record_check.h"

#include <algorithm>

#include "backend/completion.h"
#include "batch/display.h"
#include "batch/key_checks.h"
#include "batch/results_db_probe.h"
#include "text/number.h"

namespace varnel {

namespace {

const QString& saveQuestion() {
    static const QString text = QStringLiteral("Hatalı kodlanan alanlar var! Kaydedilsin mi?");
    return text;
}

// An empty symbol marks nothing (it would otherwise be found in every text).
bool holds(const QString& text, const QString& symbol) {
    return !symbol.isEmpty() && text.contains(symbol);
}

void note(ProgramState& state, SheetResult result) {
    ++state.sheetsHandled;
    if (state.events.sheetDone) state.events.sheetDone(result);
}

bool ask(ProgramState& state, const QString& question) {
    state.results.endSheetCheck();  // the operator may take long, the window reads meanwhile
    return state.op.message(question, Buttons::YesNo) == Answer::Yes;
}

// A sheet's checks, whose key look-ups may begin the transaction that stores the sheet; ended
// whichever way the checks end.
class SheetCheck {
  public:
    explicit SheetCheck(ResultsDb& results) : results_(results) { results_.beginSheetCheck(); }
    ~SheetCheck() { results_.endSheetCheck(); }
    SheetCheck(const SheetCheck&) = delete;
    SheetCheck& operator=(const SheetCheck&) = delete;

  private:
    ResultsDb& results_;
};

}  // namespace

void correctWindow(ProgramState& state, int i, bool paint) {
    state.results.endSheetCheck();
    if (paint) state.op.paintWindow(i, kHighlightError);
    const QString answer =
        state.op
            .input(QStringLiteral("Lütfen yazınız"), QStringLiteral("Okuma"), state.WindowText[i])
            .value_or(QString());
    state.WindowText[i] = fixedValueText(answer, state.batch.form.window(i).OutWidth);
    if (paint) state.op.paintWindow(i, kWindowColour);
}

namespace {

// A window whose marks the reader was not sure of is put to the operator as a window that
// failed its check, with the part of the page beside the question; false on No.
bool checkDoubtful(ProgramState& state, int i) {
    const auto d = std::find_if(state.DoubtfulWindows.begin(), state.DoubtfulWindows.end(),
                                [&](const DoubtfulWindow& w) { return w.window == i; });
    if (d == state.DoubtfulWindows.end()) return true;
    state.op.showPicture(d->picture);
    const bool yes = ask(state, saveQuestion());
    if (yes) correctWindow(state, i, true);
    state.op.showPicture({});
    return yes;
}

// The questions and error-sheet hits of window i; false when the operator rejects the sheet.
bool checkWindow(ProgramState& state, int i) {
    FormDefinition& form = state.batch.form;
    const WindowDef& w = form.window(i);
    const QChar kind = w.kind();
    const int n = conditionCode(w.FieldCode);
    QString& T = state.WindowText[i];

    if (kind == u'N') T = binaryWindowText(T);
    // After the binary window's number is made, so that the operator corrects what the data
    // file gets, and before every rule that looks at the text.
    if (!checkDoubtful(state, i)) return false;
    if (kind == u'K' && !holds(T, form.BlankSymbol)) {
        if (n <= 10 || T == QString(QChar(n)))
            state.ConditionFlags[static_cast<std::size_t>(n)] = 1;
    }
    if ((kind == u'Y' || kind == u'W') && holds(T, form.MultiMarkSymbol)) {
        if (!ask(state, saveQuestion())) return false;
        correctWindow(state, i, true);
    }
    if (kind == u'B') {
        const double low = textNumber(w.MinValue), high = textNumber(w.MaxValue);
        for (double v = textNumber(T); v < low || v > high; v = textNumber(T)) {
            if (!ask(state, saveQuestion())) return false;
            correctWindow(state, i, false);
        }
    }
    if (kind == u'W' && holds(T, form.BlankSymbol)) {
        if (!ask(state, saveQuestion())) return false;
        correctWindow(state, i, true);
    }
    if (kind == u'E') {
        QString asked;
        if (state.results.usable() && state.results.keyExists(T))
            asked = QStringLiteral("Önceden okutulmuştu  -->  ") + T +
                    QStringLiteral(" ! Kaydedilsin mi?");
        else if (i == form.KeyWindow) {
            // The center is asked over the network: no transaction waits for it.
            if (state.center) state.results.endSheetCheck();
            asked = keyQuestion(state, T);
        }
        if (!asked.isEmpty()) {
            if (!ask(state, asked)) return false;
            correctWindow(state, i, true);
        }
    }
    if (state.settings.secondTray) {
        const bool flag = state.ConditionFlags[static_cast<std::size_t>(n)] != 0;
        const bool multi = holds(T, form.MultiMarkSymbol), blank = holds(T, form.BlankSymbol);
        int hits = 0;
        if ((kind == u'U' || kind == u'Q' || kind == u'Z') && multi) ++hits;
        if (kind == u'U' && blank) ++hits;
        if (kind == u'V' && flag) hits += int(blank) + int(multi);
        if (kind == u'S' && flag && multi) ++hits;
        for (int h = 0; h < hits; ++h) {
            state.SheetOk = false;
            state.ErrorWindows += u' ' + QString::number(i);
        }
    }
    return true;
}

// The accepted sheet's output; false when the barcode rejects it or its row could not be kept.
bool outputAccepted(ProgramState& state) {
    ReaderBackend& reader = batchReader(state);
    if (!reader.readBarcode(state.WindowText)) return false;
    const FormDefinition& form = state.batch.form;
    state.DisplayText = displayText(form, state.WindowText);
    const qint64 sira = state.batch.SheetCount + 1;
    // The row is on disk before the sheet goes to the accepted tray; a sheet whose row
    // cannot be kept is put aside instead of being counted as read.
    if (!state.results.addRecord(state.WindowText.first(form.WindowCount), sira)) {
        // Every later sheet would fail the same way (a full disk, a lost permission): the batch
        // stops as "&Dur" stops it, with one message, and goes on with "Devam".
        state.batch.StopRequested = true;
        state.op.message(
            QStringLiteral("Kağıt kaydedilemedi, ikinci çıkış tepsisine ayrıldı.") + u'\r' +
                QStringLiteral("okuma.mdb: ") + problemCause(state.results.lastFailure()) + u'\r' +
                QStringLiteral("Okuma durduruldu; kaydedilen kağıtlar yerinde. Sorunu giderip "
                               "\"Devam\" ile sürdürünüz, ayrılan kağıdı yeniden okutunuz.") +
                u'\r' + state.results.lastError(),
            Buttons::Ok, Icon::Error);
        reader.putAside();
        return false;
    }
    state.batch.SheetCount = sira;
    state.op.setText(Control::Label2_0, QString::number(sira));
    if (state.center) {
        state.center->sheetCommitted();
        state.op.setText(Control::LabelMerkez, state.center->statusText());
    }
    state.op.showDisplay(panelText(state.DisplayText));
    state.results.sheetToTray();
    reader.putInTray(Tray::Accepted);
    state.results.sheetInTray();
    return true;
}

}  // namespace

SheetResult checkAndOutput(ProgramState& state) {
    state.SheetOk = true;
    state.ErrorWindows.clear();
    state.ConditionFlags.fill(0);
    ReaderBackend& reader = batchReader(state);
    const SheetCheck check(state.results);
    for (int i = 1; i <= state.batch.form.WindowCount; ++i) {
        if (!checkWindow(state, i)) {
            state.results.endSheetCheck();
            // The reader would feed a sheet it still holds again; the rejected sheet is put
            // aside with the error sheets instead.
            reader.putAside();
            note(state, SheetResult::Rejected);
            return SheetResult::Rejected;
        }
    }
    if (reader.imprint(state.batch.PrintCount)) ++state.batch.PrintCount;
    if (!state.SheetOk) {
        state.results.endSheetCheck();
        errorSheetOutput(state);
        return SheetResult::Error;
    }
    const SheetResult result =
        outputAccepted(state) ? SheetResult::Accepted : SheetResult::Rejected;
    note(state, result);
    return result;
}

void errorSheetOutput(ProgramState& state) {
    const FormDefinition& form = state.batch.form;
    QString ErrorLine;
    for (int i = 1; i <= form.WindowCount; ++i)
        if (form.window(i).kind() != u'Q') ErrorLine += state.WindowText.at(i);
    if (state.ErrorFile.isOpen()) {
        state.ErrorFile.writeLine(ErrorLine);
        state.ErrorFile.flush();
    }
    ++state.batch.ErrorSheetCount;
    state.op.setText(Control::Label2_3, QString::number(state.batch.ErrorSheetCount));
    batchReader(state).putInTray(Tray::Error);
    if (state.settings.StopOnError == 1 && !state.ErrorWindows.isEmpty())
        state.op.message(state.ErrorWindows + QStringLiteral(" nolu pencere(ler)de hata var!"),
                         Buttons::Ok);
    note(state, SheetResult::Error);
}

}  // namespace varnel
