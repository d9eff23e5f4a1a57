#pragma once
// The behaviour of the simulated Nanhao reader behind the OmrUsb routines: it loads the
// format script it is told to, serves the sheets of a deck ("sim-deck.txt") with the reply the
// script describes for each sheet's marks, and writes one log line for every command
// ("sim-omrusb.log"). The shared library in sim/omrusb/ only forwards the routine names.

#include <QString>
#include <cstdint>
#include <optional>

#include "sim/deck.h"
#include "sim/deck_feed.h"
#include "sim/nanhao_reader.h"
#include "text/textfile.h"

namespace varnel::sim {

inline constexpr char16_t kOmrUsbLogFileName[] = u"sim-omrusb.log";

class OmrUsbReader {
  public:
    // Reads "sim-deck.txt" from the folder (generated demo sheets when there is none, an empty
    // tray when it is bad) and starts "sim-omrusb.log" there afresh.
    explicit OmrUsbReader(const QString& folder);
    OmrUsbReader(const QString& folder, Deck deck);

    std::int16_t init(std::int16_t mode);
    std::int16_t command(const char* text);
    // Copies the last sheet's 2976 characters (1254 bytes) into the buffer.
    std::int16_t fetch(char* buffer2976);
    // Two characters: "00" or the code of the last command's failure.
    std::int16_t error(char* buffer2);
    void note(const QString& routine);  // the routines a program never calls

  private:
    void log(const QString& line);
    std::int16_t loadScript(const QString& name);
    std::int16_t readSheet();
    std::int16_t fail(const QString& code);

    QString folder_;
    DeckFeed feed_;
    LineWriter log_;
    int inits_ = 0;
    std::optional<NanhaoFormat> format_;
    int frontFeeds_ = 0;  // feeds of the sheet at the front of the tray so far
    QString error_ = QStringLiteral("00");
    QString reply_;
};

}  // namespace varnel::sim
