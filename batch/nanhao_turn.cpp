/*
 * Drives the Nanhao reader with text commands through the OmrUsb library. nanhaoStart() comes
 * first, since the script and the turns are refused until the library is loaded;
 * nanhaoWriteScript() then builds the script from the batch's form and has the reader load it.
 * Each nanhaoTurn() fetches one reply, keeps it in NanhaoReply and cuts it into WindowText.
 * Refusals come back as return values, while a failed connection or a declined retry at the start
 * throws ProgramEnd.
 */
#include "batch/nanhao_turn.h"

#include <QByteArray>
#include <algorithm>

#include "batch/completion.h"
#include "batch/program_state.h"
#include "batch/record_check.h"
#include "device/nanhao_error.h"
#include "device/reader_library.h"
#include "formdef/nanhao_script.h"
#include "text/cp1254.h"
#include "text/folder.h"
#include "text/number.h"
#include "text/textfile.h"

namespace varnel {
namespace {

// The same length stands as text in kFetchSheet, and the buffer given to OmrG has this size, so
// the two must change together.
constexpr int kReplyLength = 2976;
const QString kScriptFile = QStringLiteral("Gecici.txt");
const QString kNanhaoGCode = QStringLiteral("02");

// Commands of the reader, each exactly as it goes to OmrS.
const QByteArray kLoadScript = QByteArrayLiteral("S Gecici.txt/");
const QByteArray kReady = QByteArrayLiteral("R/");
const QByteArray kFetchSheet = QByteArrayLiteral("r A 0001 2976");

QString errorCode(ProgramState& state) {
    // OmrGetError is told no length, so the buffer must already have room for the two characters
    // of the code.
    QByteArray buffer(2, ' ');
    state.omrUsb.OmrGetError(buffer.data());
    return fromCp1254(buffer.left(2));
}

std::int16_t askAboutError(ProgramState& state) {
    QString code = errorCode(state);
    // The tray-empty question leaves the button on "Devam", whatever the answer.
    if (code == u"16") state.Command1Caption = QStringLiteral("Devam");
    return Nanhao_Error_Text(code, state.op, [&state] { closeOpenFiles(state); });
}

// Cuts spaces only, where QString::trimmed would also take tabs and line ends. A text of nothing
// but spaces comes out empty.
QString trimBlanks(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && text[first] == u' ') ++first;
    while (last > first && text[last - 1] == u' ') --last;
    return text.mid(first, last - first);
}

}  // namespace

bool nanhaoStart(ProgramState& state) {
    if (!state.omrUsbLoaded) {
        const LibraryLoad<OmrUsbApi> load = loadOmrUsb(state.ProgramDir);
        if (!load) {
            state.op.message(load.message, Buttons::Ok, Icon::Error);
            return false;
        }
        state.omrUsb = *load;
        state.omrUsbLoaded = true;
    }
    // A negative result asks the operator and tries again for as long as the answer is Yes.
    while (state.omrUsb.OmrInit(1) < 0) {
        const Answer a = state.op.message(
            QStringLiteral("Nanhao Optik Okuyucu sıfırlanamadı\rDevam Edilecek mi? Gerekli "
                           "durumda lütfen optik okuyucunuzu kapatıp açın"),
            Buttons::YesNo);
        if (a != Answer::Yes) throw ProgramEnd{};
    }
    // The error code is asked for even after a successful OmrInit. Only 0 starts the batch; every
    // other answer shows a message and ends the program.
    switch (askAboutError(state)) {
        case 0:
            return true;
        case 1:
            state.op.message(QStringLiteral("Hata"), Buttons::Ok);
            break;
        default:
            state.op.message(QStringLiteral("2 nolu hata"), Buttons::Ok);
            break;
    }
    throw ProgramEnd{};
}

bool nanhaoWriteScript(ProgramState& state) {
    if (!state.omrUsbLoaded) return false;  // nanhaoStart has told the operator
    const NanhaoScript script = buildNanhaoScript(state.batch.form, kNanhaoGCode);
    if (!script.ok()) {
        state.op.message(script.error, Buttons::Ok, Icon::Error);
        return false;
    }
    // A script that cannot be written is loaded all the same: the reader keeps the last one.
    writeTextLines(folderEntry(state.ProgramDir, kScriptFile), script.lines);
    // The pause lies between writing and loading, so what the operator edits in the file is what
    // the reader is told to load.
    if (state.settings.NanhaoScriptPause == 1)
        state.op.message(QStringLiteral("Ayarlarınız nedeniyle duruldu. Gecici.txt dosyasını "
                                        "düzenledikten sonra devam edebilirsiniz"),
                         Buttons::Ok);
    // The command names no folder: programStart() has made the program folder, where the script is
    // written, the current one.
    state.omrUsb.OmrS(kLoadScript.constData());
    return true;
}

TurnOutcome nanhaoTurn(ProgramState& state) {
    if (!state.omrUsbLoaded) return TurnOutcome::EndBatch;
    QString& reply = state.nanhao.NanhaoReply;
    for (;;) {
        // Blanked on every try, so that a failed read does not leave the previous sheet's reply
        // behind.
        reply = QString(kReplyLength, u' ');
        if (state.omrUsb.OmrS(kReady.constData()) < 0) {
            state.op.message(QStringLiteral("Nanhao bağlantı hatası. Lütfen optik okuyucuyu "
                                            "kapatıp\r5 saniye bekledikten sonra tekrar açınız."),
                             Buttons::Ok);
            throw ProgramEnd{};
        }
        // Only a positive result is a sheet; 0 and negative ones both lead to the error question,
        // where 1 tries again and 2 ends the batch.
        if (state.omrUsb.OmrS(kFetchSheet.constData()) > 0) {
            QByteArray buffer(kReplyLength, ' ');
            state.omrUsb.OmrG(buffer.data());
            reply = fromCp1254(buffer.left(kReplyLength));
            break;
        }
        const std::int16_t answer = askAboutError(state);
        if (answer == 1) continue;
        if (answer == 2) return TurnOutcome::EndBatch;
        // A failed read without an error code is no sheet: recording it would add a line of
        // blanks, again on every turn while the tray stays empty.
        return TurnOutcome::NoSheet;
    }
    cutNanhaoReply(state, reply);
    return TurnOutcome::Sheet;
}

void cutNanhaoReply(ProgramState& state, const QString& reply) {
    FormDefinition& form = state.batch.form;
    // The first character of the reply belongs to no window.
    const QString data = reply.mid(1);
    qsizetype p = 0;
    for (int i = 1; i <= form.WindowCount && i <= static_cast<int>(form.windows.size()); ++i) {
        const WindowDef& w = form.window(i);
        const bool box = w.Layout == u"YK";
        // A "YK" window takes one character per column: x1 = 3 and x2 = 7 give 5. A negative width
        // counts as 0, so the position never moves back.
        const int n = std::max(0, box ? w.x2 - w.x1 + 1 : static_cast<int>(textInt16(w.FieldSize)));
        QString text = data.mid(p, n);
        p += n;
        text.replace(u'.', u' ');
        text.replace(u'>', u'*');
        if (box) {
            text = trimBlanks(text);
            // Two or more characters left after trimming mean more than one mark: "..B.C" becomes
            // "B C" and then "*", while "..B.." stays "B".
            if (text.size() >= 2) text = QStringLiteral("*");
        }
        // Replaced only after p has moved on, so a fixed-value window still uses up its characters
        // and the next window starts in the right place.
        if (w.kind() == u'D') text = fixedValueText(w.FixedValue, w.OutWidth);
        state.WindowText[i] = text;
    }
    applyNanhaoLabelsToAll(state);
}

void nanhaoPause(ProgramState& state) {
    // Reset before the timer starts, so that the loop waits for two fresh ticks; yield() lets them
    // arrive.
    state.ticks.TickCount = 0;
    state.op.setTimer1Enabled(true);
    while (state.ticks.TickCount < 2) state.op.yield();
    state.op.setTimer1Enabled(false);
}

}  // namespace varnel
