/*
 * Runs the serial half of a batch: it opens the port, sends a sheet request, checks the status and
 * the line count that come back, then fetches the data and decodes it into the windows' texts. The
 * barcode and the output tray are separate calls that work on the sheet the turn has just read.
 * The port, settings and form live in ProgramState, and each step builds a short-lived link over
 * them. The commands of a turn must keep their order, since every reply is read as the answer to
 * the command sent just before it.
 */
#include "batch/serial_turn.h"

#include "batch/program_state.h"
#include "batch/record_check.h"
#include "batch/sheet_cycle.h"
#include "decode/decoders.h"
#include "device/qt_serial_port.h"
#include "device/serial_link.h"
#include "device/serial_protocol.h"
#include "device/serial_status.h"
#include "text/number.h"

namespace varnel {
namespace {

using namespace serialwire;

SerialLink serialLink(ProgramState& state) {
    return SerialLink{serialPort(state), state.op, state.settings, state.serial.waitLimitMs};
}

void closePortAndFiles(ProgramState& state) {
    serialPort(state).close();
    closeOpenFiles(state);
}

// StatusText must be set before the call, because both the tray-empty test and Hata read it from
// the state. A false result makes serialTurn end the batch.
bool hata(ProgramState& state) {
    // The tray-empty question leaves the batch to be continued with "Devam", whatever the
    // answer.
    const Settings& s = state.settings;
    if (statusQuestion(state.StatusText, s.secondTray, s.StopOnError).trayEmpty)
        state.Command1Caption = u"Devam"_qs;
    return Hata(state.op, state.StatusText, state.settings, [&] { closePortAndFiles(state); });
}

// After a status condition answered Yes every "D" window asks for its value again.
void askFixedValuesAgain(ProgramState& state) {
    FormDefinition& form = state.batch.form;
    for (int i = 1; i <= form.WindowCount; ++i) {
        WindowDef& w = form.window(i);
        if (w.kind() != u'D') continue;
        state.op.paintWindow(i, kHighlightAsk);
        const auto answer = state.op.input(u' ' + QString::number(i) + u". değeri giriniz"_qs,
                                           QString(), w.FixedValue);
        // A cancelled box leaves the window with an empty value. The old value is only the text
        // the box starts with.
        w.FixedValue = answer.value_or(QString());
    }
}

// Yields until the reply has ended, then collects it.
QString receive(SerialLink& link, int idleLimit) {
    waitForReplyEnd(link, idleLimit);
    return Okut(link);
}

int threshold(const FormDefinition& form) {
    // ThresholdHex holds bare digits, and the prefix makes them read as hexadecimal: "1F" becomes
    // "&H1F", which is 31.
    return textInt16(QString(u"&H"_qs + form.ThresholdHex));
}

void decodeSr410(ProgramState& state, const QString& reply) {
    // The whole reply goes into one mark table first. Each window then decodes its own x1..x2,
    // y1..y2 part of it, so the windows do not depend on each other's order, unlike in
    // decodeLines.
    fillSr410Marks(state.sr410Marks, reply);
    const FormDefinition& form = state.batch.form;
    const DecodeOptions o = decodeOptions(state);
    for (int i = 1; i <= form.WindowCount; ++i) {
        const WindowDef& w = form.window(i);
        if (w.kind() == u'D') {
            applyFixedValue(state, i);
            continue;
        }
        const int t = threshold(form);
        const Sr410Marks& m = state.sr410Marks;
        const QString yonu = w.YonuX();
        if (w.Tip == u"T")
            state.WindowText[i] =
                SR410TsCoz(m, o, w.x1, w.x2, w.y1, w.y2, t, w.Cozx, yonu, w.Araligi);
        else if (w.Tip == u"H")
            state.WindowText[i] =
                SR410HrCoz(m, o, w.x1, w.x2, w.y1, w.y2, t, w.Cozx, yonu, w.Araligi);
        else if (w.Tip == u"C")
            state.WindowText[i] =
                SR410TsCozCoklu(m, o, w.x1, w.x2, w.y1, w.y2, t, w.Cozx, yonu, w.Araligi);
        else if (w.Tip == u"M")
            state.WindowText[i] = SR410HrCozCoklu(m, o, w.x1, w.x2, w.y1, w.y2, t, w.Cozx, yonu);
    }
    applyLabelsToAll(state);
}

// The reply is taken by value because the loop eats it line by line. Every window uses up one
// line, even one without a decoder, so that the later windows stay in step with theirs.
void decodeLines(ProgramState& state, QString reply) {
    const FormDefinition& form = state.batch.form;
    const DecodeOptions o = decodeOptions(state);
    for (int i = 1; i <= form.WindowCount; ++i) {
        const WindowDef& w = form.window(i);
        // A reply that runs out of lines gives its rest to every window left.
        QString gelen = reply;
        // With four windows, "AB\rCD\rEF" gives AB, CD, EF and EF again, as the last piece has no
        // CR and is never removed. With a CR after EF the fourth window gets an empty line
        // instead.
        const qsizetype cr = reply.indexOf(QChar::fromLatin1(kCr));
        if (cr >= 0) {
            gelen = reply.left(cr);
            reply = reply.mid(cr + 1);
        }
        const QString tip = w.Tip.trimmed();
        // The second character of FieldCode is passed to the decoders. A code of fewer than two
        // characters counts as "2".
        const QString tersmi = w.FieldCode.size() < 2 ? u"2"_qs : w.FieldCode.mid(1, 1);
        const QString uz1 = QString::number(w.OutWidth);
        std::optional<QString> text;
        if (tip == u"T")
            text = Ts_Coz(o, form.ThresholdHex, gelen, w.Cozx, tersmi);
        else if (tip == u"H")
            text = Hr_Coz(o, form.ThresholdHex, uz1, w.Tip, gelen, w.Cozx, tersmi);
        else if (tip == u"K")
            text = Kr_Coz(o, form.ThresholdHex, uz1, w.Tip, gelen, w.Cozx, tersmi);
        else if (tip == u"C")
            text = Ts_Coz_Coklu(o, form.ThresholdHex, gelen, w.Cozx, tersmi);
        // No serial decoder ("M" and others): the window keeps its text, as over USB.
        if (text) state.WindowText[i] = *text;
        // The fixed value goes in after the decoding, so it replaces whatever the window's line
        // gave, and before the labels, which then work on the final text.
        if (w.kind() == u'D') applyFixedValue(state, i);
        applyLabels(state, i);
    }
}

}  // namespace

void serialDecodeReply(ProgramState& state, const QString& reply) {
    if (state.settings.sr410())
        decodeSr410(state, reply);
    else
        decodeLines(state, reply);
}

// The comparison is exact, so an empty or short status is not clean and takes the error path.
bool cleanStatus(const QString& status, bool duplexMachine, bool duplexPaper) {
    if (!duplexMachine) return status == u"0";
    if (duplexPaper) return status == u"00";
    return status == u"40" || status == u"@0" || status == u"@B";
}

SerialPort& serialPort(ProgramState& state) {
    // A port already placed in the state is kept. A new one stays there for all later calls.
    if (!state.serial.port) state.serial.port = std::make_unique<QtSerialPort>(state.ProgramDir);
    return *state.serial.port;
}

void serialPreparePort(ProgramState& state) {
    SerialPort& port = serialPort(state);
    if (!port.isOpen()) {
        const Connection c = state.settings.connection;
        // The number is chosen only while the port is closed: 5 for Usb731, 1 for Com1, 2 for any
        // other connection. A changed connection setting therefore has no effect here until the
        // port has been closed.
        port.setPortNumber(c == Connection::Usb731 ? 5 : c == Connection::Com1 ? 1 : 2);
    }
    // The speed is handed over on every call, also to a port that is already open.
    port.setLineSettings(state.settings.baud38400 ? kLine38400 : kLine19200);
    if (!port.isOpen()) port.open();
}

bool serialOpen(ProgramState& state) {
    // The port is prepared here as well, so that a set-up that skipped it still opens it.
    serialPreparePort(state);
    SerialLink link = serialLink(state);
    if (state.settings.connection == Connection::Usb731) link.port.setPortNumber(5);
    if (Open_Port(link)) return true;
    // Closing after a failed start lets the next serialPreparePort choose the number again and
    // retry the opening.
    link.port.close();
    return false;
}

void serialSendWindow(ProgramState& state, const QString& Win, const QString& Tip) {
    SerialLink link = serialLink(state);
    Window(link, Win, Tip);
}

// NoSheet lets the cycle go on to another turn with nothing to store, ErrorSheet sends it to the
// error output, and EndBatch stops it. WindowText is filled only on the way to Sheet.
TurnOutcome serialTurn(ProgramState& state) {
    SerialLink link = serialLink(state);
    const Settings& settings = state.settings;
    const FormDefinition& form = state.batch.form;

    // Status.
    Port_Yaz(link, kReadSheet);
    sinePause(kStatusPausePasses);
    // A duplex machine answers with two status characters, any other with one. Exactly that many
    // are awaited and read, so that nothing of the status is left in front of the line count.
    const int statusLength = settings.duplexMachine ? 2 : 1;
    // A reader that stays silent was reopened and reset after the operator's Yes.
    if (!waitForWaiting(link, statusLength)) return TurnOutcome::NoSheet;
    const QString status = QString::fromLatin1(link.port.read(statusLength));
    if (!cleanStatus(status, settings.duplexMachine, settings.duplexPaper)) {
        state.StatusText = status;
        if (!hata(state)) return TurnOutcome::EndBatch;
        // The operator chose to go on. The sheet is given up without decoding, and the fixed
        // values are asked for before the next request goes out.
        askFixedValuesAgain(state);
        return TurnOutcome::NoSheet;
    }

    // Reading-line count.
    Port_Yaz(link, kLineCount);
    if (!waitForWaiting(link, 3)) return TurnOutcome::NoSheet;
    const QByteArray count = link.port.read(3);
    // The three bytes are compared as a number, so "048" matches a form of 48 lines. The raw bytes
    // are kept for the SR-410 command below.
    if (textNumber(QString::fromLatin1(count)) != form.ReadingLineCount) {
        // A wrong line count is reported through the same path as a bad status, under the code
        // "@". Going on gives an error sheet here, not a skipped turn.
        state.StatusText = u"@"_qs;
        if (!hata(state)) return TurnOutcome::EndBatch;
        return TurnOutcome::ErrorSheet;
    }

    // Read command and reception.
    if (settings.sr410()) {
        if (QString::number(form.ReadingLineCount).size() > 3) {
            state.op.message(u"FMT dosyasını kontrol ediniz"_qs, Buttons::Ok);
            throw ProgramEnd{};
        }
        // The count goes back just as the reader sent it, with its leading zeros: 48 lines are
        // asked for as "048".
        Port_Yaz(link, kSr410Data + count);
    } else {
        Port_Yaz(link, kFrontData);
    }
    QString reply = receive(link, state.batch.IdlePollLimit);
    // The front must be received to its end before the back is requested. Both sides are joined,
    // front first, and decoded as one reply.
    if (settings.duplexPaper) {
        Port_Yaz(link, kBackData);
        reply += receive(link, state.batch.IdlePollLimit);
    }

    if (state.ShowRawReply) state.op.message(reply, Buttons::Ok);
    // Silence at this point ends the batch, while silence before the status or the count only ends
    // the turn.
    if (reply.isEmpty()) return TurnOutcome::EndBatch;

    serialDecodeReply(state, reply);
    return TurnOutcome::Sheet;
}

bool serialBarcode(ProgramState& state) {
    SerialLink link = serialLink(state);
    if (!Port_Yaz(link, kBarcodeRead)) return true;
    const QString answer = receive(link, state.batch.IdlePollLimit);
    // No answer at all is no barcode either: storing the sheet would lose its number.
    if (answer.startsWith(u"?1") || answer.startsWith(u"?2") || answer == u"\r" ||
        answer.isEmpty()) {
        state.op.message(u"Barkod hatası"_qs, Buttons::Ok);
        return false;
    }
    // The answer's closing CR is not part of the code: a short code would carry it into
    // the data file and split the sheet's line in two.
    const QString barcode = answer.left(answer.indexOf(QChar::fromLatin1(kCr))).mid(1, 8);
    const FormDefinition& form = state.batch.form;
    // Every "A" window gets the same barcode, in place of the text the sheet's decoding left
    // there.
    for (int i = 1; i <= form.WindowCount; ++i)
        if (form.window(i).kind() == u'A') state.WindowText[i] = barcode;
    return true;
}

void serialEject(ProgramState& state, bool accepted) {
    SerialLink link = serialLink(state);
    Port_Yaz(link, accepted ? kTrayRecord : kTrayError);
}

void serialCommand8(ProgramState& state) {
    SerialLink link = serialLink(state);
    Command8(link);
}

void serialCommand9(ProgramState& state) {
    SerialLink link = serialLink(state);
    Command9(link);
}

}  // namespace varnel
