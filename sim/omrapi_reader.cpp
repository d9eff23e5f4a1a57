#include "sim/omrapi_reader.h"

#include <QDir>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "sim/deck_generator.h"
#include "sim/folder_deck.h"
#include "text/cp1254.h"
#include "text/folder.h"

namespace varnel::sim {

namespace {

// Upper case without prefix or padding, so the log shows kTrayEmptyStatus as 40110000 and
// kTimeOutStatus as 5.
QString hex(std::uint32_t v) {
    return QString::number(v, 16).toUpper();
}
QString num(long long v) {
    return QString::number(v);
}

// The simulated hardware answers to these.
constexpr std::int32_t kOpenFailed = -1;
constexpr std::int32_t kDone = 1;

}  // namespace

// One log line of the calls of every sheet, built as bytes: they are ASCII, and a batch
// writes several a sheet.
class LogLine {
  public:
    LogLine& operator<<(std::string_view text) {
        const std::size_t n = std::min(text.size(), kRoom - size_);
        std::memcpy(bytes_.data() + size_, text.data(), n);
        size_ += n;
        return *this;
    }
    LogLine& operator<<(long long v) { return put(v, 10); }
    LogLine& hex(std::uint32_t v) {
        const std::size_t from = size_;
        put(v, 16);
        for (std::size_t i = from; i < size_; ++i)
            if (bytes_[i] >= 'a') bytes_[i] = static_cast<char>(bytes_[i] - 'a' + 'A');
        return *this;
    }
    // The line with its end.
    QByteArrayView line() {
        bytes_[size_] = '\r';
        bytes_[size_ + 1] = '\n';
        return {bytes_.data(), static_cast<qsizetype>(size_ + 2)};
    }

  private:
    static constexpr std::size_t kRoom = 126;
    LogLine& put(long long v, int base) {
        size_ = static_cast<std::size_t>(
            std::to_chars(bytes_.data() + size_, bytes_.data() + kRoom, v, base).ptr -
            bytes_.data());
        return *this;
    }
    std::array<char, kRoom + 2> bytes_{};
    std::size_t size_ = 0;
};

// The log must be open before the deck is loaded, because the lambda given to folderDeck writes to
// it.
OmrapiReader::OmrapiReader(const QString& folder) {
    log_.open(folderEntry(folder, QString::fromUtf16(kOmrapiLogFileName)),
              LineWriter::Mode::Replace);
    feed_ = folderDeck(folder, "sim-omrapi", [this](const QString& line) { log(line); });
}

OmrapiReader::OmrapiReader(const QString& folder, Deck deck) {
    log_.open(folderEntry(folder, QString::fromUtf16(kOmrapiLogFileName)),
              LineWriter::Mode::Replace);
    // The sheets are counted before the deck is moved from; afterwards the size could not be
    // relied on.
    log(QStringLiteral("deck given, %1 sheets").arg(deck.sheets.size()));
    feed_ = DeckFeed(std::move(deck));
}

void OmrapiReader::log(const QString& line) {
    log_.writeLine(line);
    log_.flush();  // tests and people read the log while the program runs
}

void OmrapiReader::log(LogLine& line, bool waits) {
    log_.writeBytes(line.line());
    // A line that only reports (a status of 0, the marks asked for) waits in the file's buffer
    // for the next line that does not, and goes out in the same write: a sheet's lines cost
    // two writes instead of six. Where a sheet is (fed, ejected) and every fault are written
    // at once.
    if (!waits) log_.flush();
}

QString OmrapiReader::sheetTag() const {
    return inHand_ ? QStringLiteral("#") + num(inHandNumber_) : QStringLiteral("#-");
}

void OmrapiReader::addSheetTag(LogLine& line) const {
    if (inHand_)
        line << "#" << inHandNumber_;
    else
        line << "#-";
}

// Gives the status the sheet's fault causes at this phase, or nothing, which callers turn into 0.
// A fault lasts for the first f.times feeds: with times 2, feeds 1 and 2 show it and feed 3 does
// not. Jam and Silent appear at the feed, while OmrStatus names its own phase.
std::optional<std::uint32_t> OmrapiReader::omrFault(FaultPhase phase) const {
    if (!inHand_) return std::nullopt;
    const SheetFault& f = inHand_->fault;
    if (inHandFeeds_ > f.times) return std::nullopt;
    switch (f.kind) {
        case FaultKind::OmrStatus:
            if (f.phase == phase) return f.status;
            return std::nullopt;
        case FaultKind::Jam:
            if (phase == FaultPhase::Feed) return kJamStatus;
            return std::nullopt;
        case FaultKind::Silent:
            if (phase == FaultPhase::Feed) return kTimeOutStatus;
            return std::nullopt;
        default:
            return std::nullopt;  // faults of other readers
    }
}

// Success is 0 here, not 1 as in most other routines. With openFailures 2, calls one and two
// return -1 and the third opens the reader.
std::int32_t OmrapiReader::openDeviceUsb() {
    ++opens_;
    // Opening an open device is accepted, as the program opens it at every batch.
    const std::int32_t r = opens_ <= feed_.setup().openFailures ? kOpenFailed : 0;
    if (r == 0) open_ = true;
    log(QStringLiteral("OMR_OpenDeviceUSB => ") + num(r));
    return r;
}

// Returns 0 without counting while the reader is closed. With resetFailures 1, the first reset
// after opening fails and leaves sheet and status alone; the second succeeds, and a sheet in hand
// is dropped, not put back into the deck.
std::int32_t OmrapiReader::reset() {
    // Only resets of an open device count towards the deck's failures.
    const std::int32_t r = open_ && ++resets_ > feed_.setup().resetFailures ? kDone : 0;
    if (r == kDone) {
        inHand_.reset();  // a reset clears the paper path
        status_ = 0;
    }
    log(QStringLiteral("OMR_Reset => ") + num(r));
    return r;
}

std::int16_t OmrapiReader::setReadingMethod(std::int16_t method, std::int16_t option) {
    log(QStringLiteral("OMR_SetReadingMethod %1 %2 => 1").arg(method).arg(option));
    return 1;
}

std::int32_t OmrapiReader::setNumberOfColumnsToRead(std::int16_t columns) {
    // The order of the tests matters: a call on an open reader uses up one of the deck's failures
    // even when its column count is wrong.
    const std::int32_t r =
        open_ && ++columnSettings_ > feed_.setup().columnFailures && columns == 48 ? kDone : 0;
    log(QStringLiteral("OMR_SetNumberOfColumnsToRead %1 => %2").arg(columns).arg(r));
    return r;
}

std::int16_t OmrapiReader::setBackSensorUnit(const std::int16_t* on) {
    log(QStringLiteral("OMR_SetBackSensorUnit %1 => 1").arg(on ? *on : -1));
    return 1;
}

// The printer settings are logged and accepted as they come, even before the reader is opened.
std::int32_t OmrapiReader::setPrintPosition(std::int16_t mm) {
    log(QStringLiteral("OMR_SetPrintPosition %1 => 1").arg(mm));
    return kDone;
}
std::int32_t OmrapiReader::setPrintAngle(std::int32_t angle) {
    log(QStringLiteral("OMR_SetPrintAngle %1 => 1").arg(angle));
    return kDone;
}
std::int32_t OmrapiReader::setPrintFontSize(std::int16_t size) {
    log(QStringLiteral("OMR_SetPrintFontSize %1 => 1").arg(size));
    return kDone;
}
std::int32_t OmrapiReader::setPrintFontPitch(std::int16_t pitch) {
    log(QStringLiteral("OMR_SetPrintFontPitch %1 => 1").arg(pitch));
    return kDone;
}
std::int32_t OmrapiReader::setPrinterMode(std::int16_t mode) {
    log(QStringLiteral("OMR_SetPrinterMode %1 => 1").arg(mode));
    return kDone;
}

std::int16_t OmrapiReader::getMachineName(char* buffer) {
    // Exactly 16 bytes and no terminator: the caller's buffer size is its own business.
    if (buffer) std::memcpy(buffer, kSimulatedMachineName, 16);
    // Logged from the constant, since the buffer may be null and holds no terminator.
    log(QStringLiteral("OMR_GetMachineName => \"%1\"")
            .arg(QString::fromLatin1(kSimulatedMachineName)));
    return 1;
}

std::int32_t OmrapiReader::getDeviceInfo() {
    log(QStringLiteral("OMR_GetDeviceInfo => ") + hex(feed_.setup().deviceInfo));
    return static_cast<std::int32_t>(feed_.setup().deviceInfo);
}

std::int32_t OmrapiReader::feedSheet() {
    if (!open_) {
        status_ = kNotConnectedStatus;
        log(QStringLiteral("OMR_FeedSheet #- => 0"));
        return 0;
    }
    if (!inHand_) {
        if (!feed_.front()) {
            status_ = kTrayEmptyStatus;
            log(QStringLiteral("OMR_FeedSheet #- => 0"));
            return 0;
        }
        inHand_ = feed_.take();
        inHandNumber_ = feed_.taken();
        inHandFeeds_ = 0;
    }
    // A sheet that was not ejected is fed again: the operator put it back after a fault.
    ++inHandFeeds_;
    status_ = omrFault(FaultPhase::Feed).value_or(0);
    LogLine line;
    line << "OMR_FeedSheet ";
    addSheetTag(line);
    log(line << " => 1");
    return 1;
}

std::int32_t OmrapiReader::getStatus() {
    const std::uint32_t s = open_ ? status_ : kNotConnectedStatus;
    LogLine line;
    line << "OMR_GetStatus ";
    addSheetTag(line);
    log((line << " => ").hex(s), s == 0);
    return static_cast<std::int32_t>(s);
}

std::int16_t OmrapiReader::getMarks(std::int16_t side, MarkReadInfo* info, std::uint8_t* marks) {
    if (!inHand_ || !info || !marks || (side != 0 && side != 1)) {
        log(QStringLiteral("OMR_GetMarks %1 ").arg(side) + sheetTag() + QStringLiteral(" => 0"));
        return 0;
    }
    const DeckSheet& sheet = *inHand_;
    // A sheet without its own count shows exactly the lines it was asked for.
    const int asked = info->LinesRead;
    const int lines = sheet.linesRead.value_or(asked);
    const int filled = std::clamp(lines, 0, DeckSide::kLines);
    static const DeckSide white;
    const DeckSide& levels = side == 0 ? sheet.front : sheet.back ? *sheet.back : white;
    std::memcpy(marks, levels.data(), static_cast<std::size_t>(filled) * DeckSide::kPositions);
    info->LinesRead = lines;
    if (side == 0) status_ = omrFault(FaultPhase::Marks).value_or(0);
    LogLine line;
    line << "OMR_GetMarks " << side << " ";
    addSheetTag(line);
    log(line << " lines " << lines << " => 1", lines == asked && filled == lines);
    return 1;
}

std::int16_t OmrapiReader::ejectSheet(std::int16_t tray) {
    LogLine line;
    line << "OMR_EjectSheet " << tray << " ";
    addSheetTag(line);
    if (inHand_) status_ = omrFault(FaultPhase::Eject).value_or(0);
    inHand_.reset();
    log(line << " => 1");
    return 1;
}

std::int32_t OmrapiReader::setPrintString(std::int16_t line, const char* text) {
    // A null text is logged as an empty string.
    const QString t = text ? fromCp1254(QByteArrayView(text, qstrlen(text))) : QString();
    log(QStringLiteral("OMR_SetPrintString %1 \"%2\" ").arg(line).arg(t) + sheetTag() +
        QStringLiteral(" => 1"));
    return kDone;
}

std::int32_t OmrapiReader::setPrintOrder(std::int16_t first, std::int16_t second,
                                         std::int16_t third) {
    log(QStringLiteral("OMR_SetPrintOrder %1 %2 %3 ").arg(first).arg(second).arg(third) +
        sheetTag() + QStringLiteral(" => 1"));
    return kDone;
}

}  // namespace varnel::sim
