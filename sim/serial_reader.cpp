/*
 * Plays a serial mark reader over a deck of sheets. take() gathers bytes, cuts them at each CR and
 * hands the pieces to command(), which keeps the state that ties commands together: a window must
 * be announced before it is defined, and a status request feeds the sheet that later count, data
 * and tray commands refer to. Line count and side data stay empty until the sheet in hand has
 * passed its status. SimSerialPort passes written bytes on and queues the answer for reading at
 * once.
 */
#include "sim/serial_reader.h"

#include <algorithm>

#include "sekonic_serial/serial_protocol.h"

namespace varnel::sim {
namespace {

using namespace serialwire;

// A number becomes one character by its distance from '0', not decimal text: 10 gives ':' and 15
// gives '?'.
char code(int n) {
    return static_cast<char>('0' + n);
}

// Reads the two-digit field at the given index, so index 1 of "010203" is 2. A missing or
// non-numeric field gives 0.
int item(const QByteArray& text, int index) {
    bool ok = false;
    const int n = text.mid(index * 2, 2).toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

QByteArray windowLine(const DeckSide& side, const SerialWindow& w) {
    // A missing step field parses to 0, and a step of 0 would keep the loops below from ending.
    const int rowStep = std::max(1, w.rowStep);
    const int colStep = std::max(1, w.colStep);
    QByteArray line;
    if (w.box) {
        // One group: the cells numbered along the first line, then on along the next.
        for (int x = 0; x < w.lines; ++x)
            for (int y = 0; y < w.positions; y += colStep) {
                line += code(w.positions * x / colStep + y + 1);
                line += code(side.level(w.y1 - 1 + y, w.x1 - 1 + x));
            }
        return line;
    }
    for (int x = 0; x < w.lines; x += rowStep) {
        // n counts the cells read, not the positions: 5 positions with step 2 are numbered 1, 2,
        // 3. It starts again on each line.
        int n = 1;
        for (int y = 0; y < w.positions; y += colStep, ++n) {
            line += code(n);
            // The window counts from 1 and the sheet side from 0; level() takes the position
            // first, then the line.
            line += code(side.level(w.y1 - 1 + y, w.x1 - 1 + x));
        }
        line += '/';
    }
    return line;
}

// A line without marks still gives its CR, so the place of a line in the table is its reading
// line. Level 12 at position 3 is written as "3<".
QByteArray sr410Table(const DeckSide& side, int lines) {
    QByteArray table;
    for (int l = 0; l < lines; ++l) {
        for (int p = 0; p < 16; ++p) {
            const int v = side.level(p, l);
            if (v <= 0) continue;
            table += code(p);
            table += code(v);
        }
        table += kCr;
    }
    return table;
}

SerialReaderSim::SerialReaderSim(Deck deck, SerialReaderOptions options)
    : SerialReaderSim(DeckFeed(std::move(deck)), options) {}

// feed_ is declared before setup_ and so is initialised first; the setup must come from feed_, as
// the parameter has been moved from. setup_ is this reader's own copy, in which the reset and open
// failures are counted down.
SerialReaderSim::SerialReaderSim(DeckFeed feed, SerialReaderOptions options)
    : feed_(std::move(feed)), setup_(feed_.setup()), options_(options) {}

QStringList SerialReaderSim::trayLog() const {
    QStringList log;
    for (const TrayEntry& t : trays_)
        log << QStringLiteral("sheet %1 tray %2").arg(t.sheet).arg(t.tray);
    return log;
}

// Null before the first feed and once the tray is empty. The pointer goes into held_, so it holds
// only until status() feeds again.
const DeckSheet* SerialReaderSim::sheet() const {
    return held_ ? &*held_ : nullptr;
}

int SerialReaderSim::defaultLines() const {
    if (options_.readingLines > 0) return options_.readingLines;
    int last = 0;
    for (const auto* list : {&front_, &back_})
        for (const SerialWindow& w : *list) last = std::max(last, w.x1 + w.lines - 1);
    return last;
}

QByteArray SerialReaderSim::take(const QByteArray& bytes) {
    pending_ += bytes;
    QByteArray answer;
    // A command without its CR waits in pending_ for the next call, so the program may write in
    // pieces of any size.
    for (qsizetype cr = pending_.indexOf(kCr); cr >= 0; cr = pending_.indexOf(kCr)) {
        const QByteArray line = pending_.left(cr);
        pending_.remove(0, cr + 1);
        answer += command(line);
    }
    // Commands still take effect after the reader falls silent, but answers gathered earlier in
    // the same call are dropped too.
    return silent_ ? QByteArray() : answer;
}

QByteArray SerialReaderSim::command(const QByteArray& line) {
    // STX "/" CR "*": the head start, the one command with a CR inside.
    if (headStartOpen_) {
        // Cleared whatever comes next: a line other than "*" is handled below as an ordinary
        // command.
        headStartOpen_ = false;
        if (line == "*") return {};
    }
    if (line == kHeadStart.left(2)) {
        headStartOpen_ = true;
        return {};
    }
    if (line == kReset.left(1)) {
        ++resets_;
        // The first resetFailures resets are answered with NAK instead of ACK; resets_ counts both
        // kinds.
        if (setup_.resetFailures > 0) {
            --setup_.resetFailures;
            return QByteArray(1, '\x15');
        }
        return QByteArray(1, kAck);
    }
    if (line == kWindowFront || line == kWindowBack) {
        announced_ = line == kWindowBack ? 2 : 1;
        return {};
    }
    // Past the first byte come six two-digit fields and, from offset 12, the suffix. An
    // announcement serves one definition; without it the line falls through to the checks below.
    if (line.startsWith(kWindowDataStart) && announced_ != 0) {
        const QByteArray def = line.mid(1);
        SerialWindow w;
        w.x1 = item(def, 0);
        w.lines = item(def, 1);
        w.rowStep = item(def, 2);
        w.y1 = item(def, 3);
        w.positions = item(def, 4);
        w.colStep = item(def, 5);
        w.box = def.mid(12) == kSuffixBox;
        (announced_ == 2 ? back_ : front_).push_back(w);
        announced_ = 0;
        return {};
    }
    // No return here: the list below accepts this command without an answer. The flag changes what
    // status() reports on a two-sided machine.
    if (line == kBackHeadQ) backHead_ = true;
    if (line == kBarcodeOn || line == kBarcodeSetUp || line == kHeadS || line == kHeadQ ||
        line == kBackHeadS || line == kBackHeadQ || line == kPrint10 ||
        (line.startsWith(kFeedWait) && line.size() == kFeedWait.size() + 2))
        return {};
    if (line == kReadSheet) return status();
    if (line == kLineCount) return lineCount();
    if (line == kFrontData) return sideData(false);
    if (line == kBackData) return sideData(true);
    if (line.startsWith(kSr410Data) && line.size() == kSr410Data.size() + 3) {
        const DeckSheet* s = sheet();
        if (!s || !sheetRead_) return {};
        // From now until the next feed sideData() answers in table form instead of by windows.
        sr410Sheet_ = true;
        bool ok = false;
        const int lines = line.mid(kSr410Data.size()).toInt(&ok);
        return sr410Table(s->front, ok ? lines : 0);
    }
    if (line == kBarcodeRead) {
        const DeckSheet* s = sheet();
        const QString text = s && !s->barcode.isEmpty() ? s->barcode : QStringLiteral("?1");
        return text.toLatin1() + kCr;
    }
    if (line == kTrayRecord || line == kTrayError) {
        // current_ counts from 0 and the log from 1. With no sheet in hand the command is accepted
        // but not logged.
        if (sheet()) trays_.push_back({current_ + 1, line == kTrayRecord ? 1 : 2});
        return {};
    }
    if (line == kEnquire) return "0";
    unknown_.push_back(line);
    return {};
}

QByteArray SerialReaderSim::status() {
    const DeckSheet* held = sheet();
    // A sheet whose fault has feeds left stays at the front of the tray.
    // A sheet that reported its fault instead of being read stays at the front of the tray
    // and is fed again; its fault lasts for fault.times feeds.
    const bool refeed =
        held && !sheetRead_ &&
        (held->fault.kind == FaultKind::SerialStatus || held->fault.kind == FaultKind::Jam);
    // Each status request is a feed. held_ is emptied first, so that an exhausted deck leaves no
    // sheet and the answer is "B". faultFeeds_ belongs to one sheet and restarts with a new one.
    if (!refeed) {
        held_.reset();
        if (feed_.front()) {
            held_ = feed_.take();
            current_ = feed_.taken() - 1;
        }
        faultFeeds_ = 0;
    }
    sheetRead_ = false;
    sr410Sheet_ = false;
    const DeckSheet* s = sheet();
    if (!s) return options_.duplexMachine ? "BB" : "B";
    const SheetFault& f = s->fault;
    if (f.kind == FaultKind::Silent) {
        silent_ = true;
        ++faultsReported_;
        return {};
    }
    // With times 2 the first two requests report the fault; on the third faultFeeds_ is 2, the
    // test fails and the sheet is read.
    if ((f.kind == FaultKind::SerialStatus || f.kind == FaultKind::Jam) && faultFeeds_ < f.times) {
        ++faultFeeds_;
        ++faultsReported_;
        if (f.kind == FaultKind::Jam) return options_.duplexMachine ? "11" : "1";
        return f.text.toLatin1();
    }
    sheetRead_ = true;
    if (!options_.duplexMachine) return "0";
    // A two-sided machine without its back head set up sees no reading line behind.
    return backHead_ ? "00" : "40";
}

QByteArray SerialReaderSim::lineCount() const {
    const DeckSheet* s = sheet();
    if (!s || !sheetRead_) return {};
    // The deck's own count goes before the default; 19 lines are sent as "019".
    const int lines = s->linesRead.value_or(defaultLines());
    return QByteArray::number(lines).rightJustified(3, '0');
}

QByteArray SerialReaderSim::sideData(bool back) const {
    const DeckSheet* s = sheet();
    if (!s || !sheetRead_) return {};
    // A sheet without a back is read as an empty side, so the back windows still get their lines.
    // Static, because side only refers to it.
    static const DeckSide blank;
    const DeckSide& side = back ? (s->back ? *s->back : blank) : s->front;
    if (sr410Sheet_) return sr410Table(side, s->linesRead.value_or(defaultLines()));
    QByteArray reply;
    for (const SerialWindow& w : back ? back_ : front_) reply += windowLine(side, w) + kCr;
    return reply;
}

bool SimSerialPort::open() {
    // Tested first, since opensFail() uses up one of the configured failures with each call.
    if (open_) return true;
    if (reader_.opensFail()) return false;
    open_ = true;
    return true;
}

// Unread answers are lost, but the reader keeps its windows and the sheet in hand across a
// reopening.
void SimSerialPort::close() {
    open_ = false;
    incoming_.clear();
}

bool SimSerialPort::write(const QByteArray& bytes) {
    if (!open_) return false;
    written_ += bytes.size();
    incoming_ += reader_.take(bytes);
    return true;
}

QByteArray SimSerialPort::read(int count) {
    const QByteArray out = incoming_.left(count);
    // Removes what was really taken, as fewer than count bytes may be waiting.
    incoming_.remove(0, out.size());
    read_ += out.size();
    return out;
}

QByteArray SimSerialPort::readAll() {
    QByteArray out;
    out.swap(incoming_);
    read_ += out.size();
    return out;
}

}  // namespace varnel::sim
