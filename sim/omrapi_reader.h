#pragma once
// The behaviour of the simulated OMRAPI reader: it serves the sheets of a deck, answers the
// set-up as a reader would (with the deck's set-up faults), and writes one log line for
// every routine called, so that tests can see what happened to each sheet. The shared
// library in sim/omrapi/ only forwards the vendor's routine names to one of these.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "sekonic_usb/omrapi.h"
#include "sim/deck.h"
#include "sim/deck_feed.h"
#include "sim/folder_deck.h"
#include "text/textfile.h"

namespace varnel::sim {

inline constexpr char16_t kOmrapiLogFileName[] = u"sim-omrapi.log";
// 16 bytes, flagged so nobody takes the demo reader for a real one.
inline constexpr char kSimulatedMachineName[] = "SIMULE OMR      ";
inline constexpr std::uint32_t kTrayEmptyStatus = 0x40110000;
inline constexpr std::uint32_t kNotConnectedStatus = 0x2;
inline constexpr std::uint32_t kJamStatus = 0x30080002;
inline constexpr std::uint32_t kTimeOutStatus = 0x5;

class LogLine;

class OmrapiReader {
  public:
    // Reads "sim-deck.txt" from the folder (a generated demo deck when there is none, an
    // empty tray when it is bad) and starts "sim-omrapi.log" there afresh.
    explicit OmrapiReader(const QString& folder);
    OmrapiReader(const QString& folder, Deck deck);

    std::int32_t openDeviceUsb();
    std::int32_t reset();
    std::int16_t setReadingMethod(std::int16_t method, std::int16_t option);
    std::int32_t setNumberOfColumnsToRead(std::int16_t columns);
    std::int16_t setBackSensorUnit(const std::int16_t* on);
    std::int32_t setPrintPosition(std::int16_t mm);
    std::int32_t setPrintAngle(std::int32_t angle);
    std::int32_t setPrintFontSize(std::int16_t size);
    std::int32_t setPrintFontPitch(std::int16_t pitch);
    std::int32_t setPrinterMode(std::int16_t mode);
    std::int16_t getMachineName(char* buffer);
    std::int32_t getDeviceInfo();
    std::int32_t feedSheet();
    std::int32_t getStatus();
    std::int16_t getMarks(std::int16_t side, MarkReadInfo* info, std::uint8_t* marks);
    std::int16_t ejectSheet(std::int16_t tray);
    std::int32_t setPrintString(std::int16_t line, const char* text);
    std::int32_t setPrintOrder(std::int16_t first, std::int16_t second, std::int16_t third);

  private:
    void log(const QString& line);
    void log(LogLine& line, bool waits = false);
    QString sheetTag() const;
    void addSheetTag(LogLine& line) const;
    std::optional<std::uint32_t> omrFault(FaultPhase phase) const;

    DeckFeed feed_;
    LineWriter log_;
    bool open_ = false;
    int opens_ = 0, resets_ = 0, columnSettings_ = 0;
    std::optional<DeckSheet> inHand_;  // the sheet in the reader, until it is ejected
    int inHandNumber_ = 0;             // its place in the deck, from 1
    int inHandFeeds_ = 0;              // its feeds so far
    std::uint32_t status_ = 0;         // what OMR_GetStatus reports now
};

}  // namespace varnel::sim
