#include "sekonic_serial/sekonic_serial_backend.h"

#include "backend/window_completion.h"
#include "decode/decoders.h"
#include "decode/tip_decoders.h"
#include "sekonic_serial/qt_serial_port.h"
#include "sekonic_serial/serial_link.h"
#include "sekonic_serial/serial_protocol.h"
#include "sekonic_serial/serial_status.h"
#include "text/number.h"

namespace varnel {

namespace {

using namespace serialwire;

// Mark table of an SR-410 reader: positions across and lines along the sheet.
constexpr int kSr410Positions = Sr410Marks::kPositions;
constexpr int kSr410Lines = Sr410Marks::kLines;

// Yields until the reply of `lines` CR-ended lines has ended, then collects it.
QString receive(SerialLink& link, int idleLimit, int lines) {
    waitForReplyEnd(link, idleLimit, lines);
    return Okut(link);
}

int threshold(const FormDefinition& form) {
    return textInt16(QString(u"&H"_qs + form.ThresholdHex));
}

// After a status condition answered Yes every "D" window asks for its value again.
void askFixedValuesAgain(const ReaderContext& ctx, TypedValues& values) {
    const FormDefinition& form = ctx.form;
    for (int i = 1; i <= form.WindowCount; ++i) {
        if (form.window(i).kind() != u'D') continue;
        QString& FixedValue = values.FixedValue(i);
        ctx.op.paintWindow(i, kHighlightAsk);
        const auto answer =
            ctx.op.input(u' ' + QString::number(i) + u". değeri giriniz"_qs, QString(), FixedValue);
        FixedValue = answer.value_or(QString());
    }
}

}  // namespace

bool cleanStatus(const QString& status, bool duplexMachine, bool duplexPaper) {
    if (!duplexMachine) return status == u"0";
    if (duplexPaper) return status == u"00";
    return status == u"40" || status == u"@0" || status == u"@B";
}

SerialPort& SekonicSerialBackend::port() {
    if (!serial_.port) serial_.port = std::make_unique<QtSerialPort>(ctx_.ProgramDir);
    return *serial_.port;
}

SerialLink SekonicSerialBackend::link() {
    return SerialLink{port(), ctx_.op, ctx_.settings, serial_.waitLimitMs, ctx_.answer};
}

void SekonicSerialBackend::preparePort() {
    SerialPort& p = port();
    if (!p.isOpen()) {
        const Connection c = ctx_.settings.connection;
        p.setPortNumber(c == Connection::Usb731 ? 5 : c == Connection::Com1 ? 1 : 2);
    }
    p.setLineSettings(ctx_.settings.baud38400 ? kLine38400 : kLine19200);
    if (!p.isOpen()) p.open();
}

bool SekonicSerialBackend::open() {
    frontWindows_ = backWindows_ = 0;
    return openPort();
}

bool SekonicSerialBackend::openPort() {
    preparePort();
    SerialLink l = link();
    if (ctx_.settings.connection == Connection::Usb731) l.port.setPortNumber(5);
    if (Open_Port(l)) return true;
    l.port.close();
    return false;
}

void SekonicSerialBackend::formWindow(const QString& Win, const QString& Tip) {
    // Each definition makes one line of its side's reply.
    ++(Win.startsWith(QChar::fromLatin1(kBackHead)) ? backWindows_ : frontWindows_);
    SerialLink l = link();
    sendWindow(l, Win, Tip);
}

QStringList SekonicSerialBackend::formLimits(const FormDefinition& form) const {
    // The ordinary reader cuts the windows itself; the SR-410 table bounds them.
    QStringList problems;
    if (!ctx_.settings.sr410()) return problems;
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
    return problems;
}

bool SekonicSerialBackend::settleStatus() {
    if (ctx_.answer(Hata(StatusText_, ctx_.settings)) != ErrorAnswer::Stop) return true;
    // "Devam" opens the port again.
    port().close();
    return false;
}

void SekonicSerialBackend::decodeSr410(const QString& reply, Sheet& sheet) {
    fillSr410Marks(sr410Marks_, reply);
    const FormDefinition& form = ctx_.form;
    const DecodeOptions o = decodeOptions(ctx_);
    for (int i = 1; i <= form.WindowCount; ++i) {
        if (form.window(i).kind() == u'D') {
            applyFixedValue(ctx_, sheet, i);
            continue;
        }
        if (auto text = decodeByTip(sr410Marks_, o, form.window(i), threshold(form)))
            sheet.WindowText[i] = *text;
    }
    applyLabelsToAll(ctx_, sheet.WindowText);
}

void SekonicSerialBackend::decodeLines(QString reply, Sheet& sheet) {
    const FormDefinition& form = ctx_.form;
    const DecodeOptions o = decodeOptions(ctx_);
    for (int i = 1; i <= form.WindowCount; ++i) {
        const WindowDef& w = form.window(i);
        // A reply that runs out of lines gives its rest to every window left.
        QString gelen = reply;
        const qsizetype cr = reply.indexOf(QChar::fromLatin1(kCr));
        if (cr >= 0) {
            gelen = reply.left(cr);
            reply = reply.mid(cr + 1);
        }
        const QString tip = w.Tip.trimmed();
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
        if (text) sheet.WindowText[i] = *text;
        if (w.kind() == u'D') applyFixedValue(ctx_, sheet, i);
        applyLabels(ctx_, sheet.WindowText, i);
    }
}

void SekonicSerialBackend::decodeReply(const QString& reply, Sheet& sheet) {
    if (ctx_.settings.sr410())
        decodeSr410(reply, sheet);
    else
        decodeLines(reply, sheet);
}

TurnOutcome SekonicSerialBackend::turn(Sheet& sheet) {
    // A reader condition answered No closed the port, and "Devam" reads on from here: the port
    // opens again and the reader is reset, which asks only when the reader does not answer.
    if (!port().isOpen() && !openPort()) return TurnOutcome::EndBatch;
    SerialLink l = link();
    const Settings& settings = ctx_.settings;
    const FormDefinition& form = ctx_.form;

    // Status.
    Port_Yaz(l, kReadSheet);
    sinePause(kStatusPausePasses);
    const int statusLength = settings.duplexMachine ? 2 : 1;
    // A reader that stays silent was reopened and reset after the operator's Yes.
    if (!waitForWaiting(l, statusLength)) return TurnOutcome::NoSheet;
    const QString status = QString::fromLatin1(l.port.read(statusLength));
    if (!cleanStatus(status, settings.duplexMachine, settings.duplexPaper)) {
        StatusText_ = status;
        if (!settleStatus()) return TurnOutcome::EndBatch;
        askFixedValuesAgain(ctx_, sheet.values);
        return TurnOutcome::NoSheet;
    }

    // Reading-line count.
    Port_Yaz(l, kLineCount);
    if (!waitForWaiting(l, 3)) return TurnOutcome::NoSheet;
    const QByteArray count = l.port.read(3);
    if (textNumber(QString::fromLatin1(count)) != form.ReadingLineCount) {
        StatusText_ = u"@"_qs;
        if (!settleStatus()) return TurnOutcome::EndBatch;
        return TurnOutcome::ErrorSheet;
    }

    // Read command and reception.
    if (settings.sr410()) {
        if (QString::number(form.ReadingLineCount).size() > 3) {
            ctx_.op.message(u"FMT dosyasını kontrol ediniz"_qs, Buttons::Ok);
            throw ProgramEnd{};
        }
        Port_Yaz(l, kSr410Data + count);
    } else {
        Port_Yaz(l, kFrontData);
    }
    // The SR-410 table has a line for every reading line it was asked for.
    const int frontLines = settings.sr410() ? form.ReadingLineCount : frontWindows_;
    QString reply = receive(l, ctx_.IdlePollLimit, frontLines);
    if (settings.duplexPaper) {
        Port_Yaz(l, kBackData);
        reply += receive(l, ctx_.IdlePollLimit, backWindows_);
    }

    if (ctx_.ShowRawReply) ctx_.op.message(reply, Buttons::Ok);
    if (reply.isEmpty()) return TurnOutcome::EndBatch;

    decodeReply(reply, sheet);
    return TurnOutcome::Sheet;
}

bool SekonicSerialBackend::readBarcode(WindowTexts& WindowText) {
    if (!ctx_.settings.barcode()) return true;
    SerialLink l = link();
    if (!Port_Yaz(l, kBarcodeRead)) return true;
    // The barcode's text ends with its CR.
    const QString answer = receive(l, ctx_.IdlePollLimit, 1);
    // No answer at all is no barcode either: storing the sheet would lose its number.
    if (answer.startsWith(u"?1") || answer.startsWith(u"?2") || answer == u"\r" ||
        answer.isEmpty()) {
        ctx_.op.message(u"Barkod hatası"_qs, Buttons::Ok);
        return false;
    }
    // The answer's closing CR is not part of the code: a short code would carry it into
    // the data file and split the sheet's line in two.
    const QString barcode = answer.left(answer.indexOf(QChar::fromLatin1(kCr))).mid(1, 8);
    const FormDefinition& form = ctx_.form;
    for (int i = 1; i <= form.WindowCount; ++i)
        if (form.window(i).kind() == u'A') WindowText[i] = barcode;
    return true;
}

void SekonicSerialBackend::putInTray(Tray tray) {
    // The SR-410 reader takes no tray commands.
    if (ctx_.settings.sr410()) return;
    SerialLink l = link();
    Port_Yaz(l, tray == Tray::Accepted ? kTrayRecord : kTrayError);
}

}  // namespace varnel
