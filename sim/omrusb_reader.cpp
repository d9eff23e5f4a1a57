/*
 * Plays a Nanhao reader driven by text commands. A script command loads the format, a read command
 * turns the marks of the front sheet into a reply, and fetch copies that reply out as often as
 * asked. The format must be loaded before the first read. Each command first clears the error code
 * and sets it again on failure, so error() speaks of the latest command only.
 */
#include "sim/omrusb_reader.h"

#include <cstdio>
#include <cstring>

#include "sim/deck_generator.h"
#include "sim/folder_deck.h"
#include "text/cp1254.h"
#include "text/folder.h"

namespace varnel::sim {
namespace {

// A failed command leaves its reason in error_, while a lost connection leaves the code at "00".
constexpr std::int16_t kDone = 1;
constexpr std::int16_t kFailed = 0;
constexpr std::int16_t kNoConnection = -1;

constexpr char16_t kNoError[] = u"00";
constexpr char16_t kFormatError[] = u"01";
constexpr char16_t kParameterError[] = u"06";
constexpr char16_t kJamError[] = u"07";
constexpr char16_t kTrayEmpty[] = u"16";

QString num(long long v) {
    return QString::number(v);
}

}  // namespace

// The folder is kept because scripts are looked up in it later, at each script command.
OmrUsbReader::OmrUsbReader(const QString& folder) : folder_(folder) {
    log_.open(folderEntry(folder, QString::fromUtf16(kOmrUsbLogFileName)),
              LineWriter::Mode::Replace);
    feed_ = folderDeck(folder, "sim-omrusb", [this](const QString& line) { log(line); });
}

OmrUsbReader::OmrUsbReader(const QString& folder, Deck deck) : folder_(folder) {
    log_.open(folderEntry(folder, QString::fromUtf16(kOmrUsbLogFileName)),
              LineWriter::Mode::Replace);
    log(QStringLiteral("deck given, %1 sheets").arg(deck.sheets.size()));
    feed_ = DeckFeed(std::move(deck));
}

void OmrUsbReader::log(const QString& line) {
    log_.writeLine(line);
    log_.flush();
}

void OmrUsbReader::note(const QString& routine) {
    log(routine);
}

std::int16_t OmrUsbReader::fail(const QString& code) {
    error_ = code;
    return kFailed;
}

// Success is 0 here, unlike the 1 of a command. With openFailures 1, the first call returns -1 and
// the second 0.
std::int16_t OmrUsbReader::init(std::int16_t mode) {
    ++inits_;
    const bool fails = inits_ <= feed_.setup().openFailures;
    log(QStringLiteral("init %1 -> %2").arg(mode).arg(fails ? -1 : 0));
    error_ = QString::fromUtf16(kNoError);
    return fails ? std::int16_t{-1} : std::int16_t{0};
}

std::int16_t OmrUsbReader::command(const char* text) {
    const QString cmd = fromCp1254(QByteArrayView(text, static_cast<qsizetype>(std::strlen(text))));
    error_ = QString::fromUtf16(kNoError);
    std::int16_t result = kFailed;
    if (cmd == u"R/") {
        // This only looks at the front sheet, so the answer stays the same until a read takes the
        // sheet away.
        const bool lost = feed_.front() && feed_.front()->fault.kind == FaultKind::Silent;
        result = lost ? kNoConnection : kDone;
    } else if (cmd == u"r A 0001 2976") {
        result = readSheet();
    } else if (cmd.startsWith(u"S ") && cmd.endsWith(u'/') && cmd.size() > 3) {
        // Cuts off "S " and the final slash: "S Gecici.txt/" has 13 characters, and mid(2, 10)
        // leaves "Gecici.txt". A bare "S /" is too short and ends as a parameter error.
        result = loadScript(cmd.mid(2, cmd.size() - 3));
    } else {
        result = fail(QString::fromUtf16(kParameterError));
    }
    log(cmd + QStringLiteral(" -> ") + num(result) +
        (error_ == kNoError ? QString() : QStringLiteral(" error ") + error_));
    return result;
}

// The old format goes first, so after a failed load every read answers "01" until a script loads.
std::int16_t OmrUsbReader::loadScript(const QString& name) {
    format_.reset();
    const auto lines = readTextLines(folderEntry(folder_, name));
    if (!lines) {
        log(QStringLiteral("script %1 not found").arg(name));
        return fail(QString::fromUtf16(kFormatError));
    }
    NanhaoFormatParse parsed = parseNanhaoScript(*lines);
    if (!parsed.format) {
        log(QStringLiteral("script-error ") + parsed.error);
        return fail(QString::fromUtf16(kFormatError));
    }
    format_ = std::move(parsed.format);
    log(QStringLiteral("script %1, %2 sets, %3 fields")
            .arg(name)
            .arg(format_->sets.size())
            .arg(format_->fields.size()));
    return kDone;
}

std::int16_t OmrUsbReader::readSheet() {
    if (!format_) return fail(QString::fromUtf16(kFormatError));
    if (!feed_.front()) return fail(QString::fromUtf16(kTrayEmpty));
    const DeckSheet& sheet = *feed_.front();
    // Counted only once there are a format and a sheet. With times 1, a jammed sheet fails the
    // first read, stays at the front and is read by the second.
    const int feeds = ++frontFeeds_;
    const SheetFault& f = sheet.fault;
    if (feeds <= f.times) {
        // The sheet goes back to the tray and is fed again on the next read.
        if (f.kind == FaultKind::NanhaoError) return fail(f.text);
        if (f.kind == FaultKind::Jam) return fail(QString::fromUtf16(kJamError));
    }
    // The lambda refers to the sheet inside the feed, so the reply must be finished before take()
    // removes it.
    reply_ = nanhaoSheetReply(
        *format_, [&sheet](int position, int line) { return sheet.front.level(position, line); });
    log(QStringLiteral("sheet #%1 read").arg(feed_.taken() + 1));
    feed_.take();
    // The next sheet starts its own count, or its faults would seem used up already.
    frontFeeds_ = 0;
    return kDone;
}

std::int16_t OmrUsbReader::fetch(char* buffer) {
    QByteArray bytes = toCp1254(reply_);
    // Padded and cut after conversion, so the length is in bytes and the copy stays inside the
    // array. Before the first sheet the result is all blanks.
    bytes = bytes.leftJustified(kNanhaoReplyLength, ' ', true);
    std::memcpy(buffer, bytes.constData(), kNanhaoReplyLength);
    return 0;
}

std::int16_t OmrUsbReader::error(char* buffer) {
    // Codes from the deck may have another length: "7" becomes "7 ", and longer ones are cut. No
    // terminator is written.
    const QByteArray code = toCp1254(error_).leftJustified(2, ' ', true);
    std::memcpy(buffer, code.constData(), 2);
    return 0;
}

}  // namespace varnel::sim
