/*
 * Drives a serial reader: commands go out with a closing CR, and replies are collected by polling.
 * Open_Port runs Reset for the handshake and set-up, after which sendWindow can pass the window
 * definitions; a reply is awaited with waitForReplyEnd and then fetched with Okut. The waits only
 * count characters and leave them in the port for a later read. A failed write in Port_Yaz and a
 * silent reader in waitForWaiting both lead to reopenAndReset, which runs Open_Port again, so
 * recovery can nest.
 */
#include "sekonic_serial/serial_link.h"

#include <cmath>

#include "sekonic_serial/serial_protocol.h"

namespace varnel {
namespace {

using namespace serialwire;

const QString& commandNotTaken() {
    static const QString text = QStringLiteral("Optik Okuyucu Komut Almıyor. Devam Edilecek mi?");
    return text;
}

// No ends the program; Yes returns so that the caller can recover.
void askGoOnOrEnd(SerialLink& link) {
    // The returned answer is dropped, so ending the program on No has to happen inside
    // link.answer.
    link.answer(retryOrEnd(commandNotTaken()));
}

// Strips spaces only, so a closing CR survives; a chunk of nothing but spaces gives an empty
// result.
QByteArray trimBlanks(const QByteArray& bytes) {
    qsizetype first = 0;
    qsizetype last = bytes.size();
    while (first < last && bytes[first] == ' ') ++first;
    while (last > first && bytes[last - 1] == ' ') --last;
    return bytes.mid(first, last - first);
}

enum class WaitResult { Arrived, TimedOut };

// Yields until `count` characters wait or the time limit passes.
WaitResult waitCount(SerialLink& link, int count) {
    // One limit covers the whole wait; characters that trickle in do not restart it.
    const qint64 start = link.op.nowMs();
    while (link.port.bytesWaiting() < count) {
        if (link.op.nowMs() - start >= link.waitLimitMs) return WaitResult::TimedOut;
        pollOnce(link);
    }
    return WaitResult::Arrived;
}

}  // namespace

// Blocks the calling thread without yielding, and its length depends on the speed of the machine.
void sinePause(int passes) {
    // volatile keeps the optimiser from dropping the loop: the pause is the work itself.
    volatile double sink = 0;
    for (int i = 1; i <= passes; ++i) sink = std::sin(static_cast<double>(i));
    (void)sink;
}

// Wait loops need this call to make progress: with QtSerialPort, bytesWaiting reports only what an
// earlier wait or read pulled in. The short wait also keeps those loops from spinning.
void pollOnce(SerialLink& link) {
    link.op.yield();
    link.port.waitForNewBytes(kPollSliceMicroseconds);
}

void reopenAndReset(SerialLink& link) {
    // The result of open is not needed here: a closed QtSerialPort reports no DSR, so Reset fails
    // and Open_Port ends the program.
    link.port.close();
    link.port.open();
    Open_Port(link);
}

// False means the reader has been reset and the command's answer is lost, so the caller must start
// its exchange over.
bool waitForWaiting(SerialLink& link, int count) {
    if (waitCount(link, count) == WaitResult::Arrived) return true;
    askGoOnOrEnd(link);
    reopenAndReset(link);
    return false;
}

int replyGuardPolls(const Settings& settings) {
    const int baud = settings.baud38400 ? 38400 : 19200;
    // Rounded up to whole polls, so the guard is never shorter than its characters take; at 19200
    // baud they take twice as long as at 38400.
    const long long guardMicroseconds =
        1000000LL * kReplyGuardCharacters * kBitsPerCharacter / baud;
    return static_cast<int>((guardMicroseconds + kPollSliceMicroseconds - 1) /
                            kPollSliceMicroseconds);
}

// Quiet polls count from the start, so a reader that sends nothing also ends the wait. With
// idleLimit 3 the fourth quiet poll in a row returns; once the expected CRs are in, guard quiet
// polls are enough.
void waitForReplyEnd(SerialLink& link, int idleLimit, int lines) {
    const int guard = replyGuardPolls(link.settings);
    int last = 0;
    int idle = 0;
    bool complete = false;
    link.op.yield();
    for (;;) {
        pollOnce(link);
        const int n = link.port.bytesWaiting();
        if (n != last) {
            idle = 0;
            last = n;
            complete = lines > 0 && link.port.countWaiting(kCr) >= lines;
        } else if (++idle > idleLimit || (complete && idle >= guard)) {
            return;
        }
    }
}

bool Port_Yaz(SerialLink& link, const QByteArray& gonder) {
    if (link.port.write(gonder + kCr)) return true;
    askGoOnOrEnd(link);
    // The failed command is not written again.
    reopenAndReset(link);
    return false;
}

bool Reset(SerialLink& link) {
    for (;;) {
        link.port.setRtsCtsHandshake();
        link.port.raiseRts();
        // Old characters must go before the reset is sent, since the answer is later compared with
        // exactly one acknowledge character.
        link.port.clearBuffers();
        if (!link.port.dsr() || !link.port.cts()) {
            link.port.close();
            return false;
        }
        // Written directly, as Port_Yaz would add a CR and answer a failure by calling Reset again
        // through Open_Port. A failed write shows up as a timeout below.
        link.port.write(kReset);
        if (waitCount(link, 1) == WaitResult::Arrived) break;
        // A silent reader: Yes opens the port again and repeats the reset.
        askGoOnOrEnd(link);
        link.port.close();
        link.port.open();
    }
    if (link.port.readAll() != QByteArray(1, kAck)) {
        link.op.message(QStringLiteral("Bağlantı Noktası Hatası"), Buttons::Ok);
        link.op.setBusyCursor(false);
        link.port.close();
        return false;
    }
    if (link.settings.barcode()) {
        Port_Yaz(link, kBarcodeOn);
        Port_Yaz(link, kBarcodeSetUp);
    }
    for (const QByteArray& command :
         {kHeadS, kHeadStart, kHeadQ, kFeedWait + link.settings.FeedWaitSeconds.toLatin1()})
        if (!Port_Yaz(link, command)) return false;
    if (!link.settings.TwoSidedReading) return true;
    if (!Port_Yaz(link, kBackHeadS)) return false;
    if (!Port_Yaz(link, kHeadStart)) return false;
    return Port_Yaz(link, kBackHeadQ);
}

// Returns true or throws ProgramEnd; it does not return false.
bool Open_Port(SerialLink& link) {
    if (Reset(link)) return true;
    link.op.message(QStringLiteral("Bağlantı noktasını kontrol edin"), Buttons::Ok);
    link.port.close();
    throw ProgramEnd{};
}

void sendWindow(SerialLink& link, const QString& Win, const QString& Tip) {
    const QByteArray suffix = Tip == u"K" ? kSuffixBox : kSuffixOther;
    const bool back = Win.startsWith(QChar::fromLatin1(kBackHead));
    // The leading mark only selects the side's command and is cut off before the definition is
    // sent.
    const QString window = back ? Win.mid(1) : Win;
    Port_Yaz(link, back ? kWindowBack : kWindowFront);
    sinePause(10000);
    Port_Yaz(link, kWindowDataStart + window.toLatin1() + suffix);
}

// Does not wait for a reply to begin, so waitForReplyEnd comes first.
QString Okut(SerialLink& link) {
    QByteArray reply = trimBlanks(link.port.readAll());
    while (link.port.bytesWaiting() > 0) reply += trimBlanks(link.port.readAll());
    return QString::fromLatin1(reply);
}

void Command8(SerialLink& link) {
    SerialPort& port = link.port;
    const QString title = QStringLiteral("SR-607");
    const QString portError = QStringLiteral("Comm Port Err");
    port.setRtsCtsHandshake();
    port.raiseRts();
    port.setPortNumber(1);
    port.setLineSettings(kLine38400);
    port.open();
    port.clearBuffers();
    if (!port.dsr()) {
        link.op.message(QStringLiteral("Connect Err\r") + portError, Buttons::Ok, Icon::Error,
                        title);
    } else if (!port.cts()) {
        link.op.message(portError, Buttons::Ok, Icon::Error, title);
    } else {
        port.write(kReset);
        const bool answered = waitCount(link, 1) == WaitResult::Arrived;
        if (!answered || port.read(1) != QByteArray(1, kAck)) {
            link.op.message(portError, Buttons::Ok);
        } else {
            for (const QByteArray& command : {kPrint10, kBarcodeOn, kBarcodeSetUp, kReadSheet})
                port.write(command + kCr);
            bool ok = waitCount(link, 1) == WaitResult::Arrived;
            // Takes one character off the front so that it does not end up in the barcode text.
            port.read(1);
            QByteArray text;
            if (ok) {
                port.write(kBarcodeRead + kCr);
                // The limit runs over the whole barcode answer up to its CR, not from character to
                // character.
                const qint64 start = link.op.nowMs();
                while (!text.endsWith(kCr)) {
                    if (link.op.nowMs() - start >= link.waitLimitMs) {
                        ok = false;
                        break;
                    }
                    text += port.readAll();
                    pollOnce(link);
                }
            }
            // A reader that stops answering gets the port message instead of a hang.
            if (ok)
                link.op.message(QString::fromLatin1(text), Buttons::Ok);
            else
                link.op.message(portError, Buttons::Ok);
        }
    }
    // The branches above all meet here, so the cursor is restored and the port closed after an
    // error message too.
    link.op.setBusyCursor(false);
    port.close();
}

void Command9(SerialLink& link) {
    link.port.setPortNumber(1);
    link.port.setLineSettings(kLine38400);
    // A port that is already open is used as it is, and it stays open afterwards, unlike in
    // Command8.
    if (!link.port.isOpen()) link.port.open();
    Port_Yaz(link, kEnquire);
    link.op.message(QString::fromLatin1(link.port.read(1)), Buttons::Ok);
}

}  // namespace varnel
