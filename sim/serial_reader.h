#pragma once
// The simulated Sekonic serial reader: it speaks the serial text protocol over a deck of
// sheets. The protocol engine is transport-free; SimSerialPort puts it behind the SerialPort
// seam for in-process runs, varnel-sim-serial behind a pseudo-terminal.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "device/serial_port.h"
#include "sim/deck.h"
#include "sim/deck_feed.h"

namespace varnel::sim {

// A window definition as the reader was sent it.
struct SerialWindow {
    int x1 = 0;       // first line, from 1
    int lines = 0;    // count of lines
    int rowStep = 1;  // step between the lines read
    int y1 = 0;       // first position, from 1
    int positions = 0;
    int colStep = 1;
    bool box = false;  // suffix "122"

    friend bool operator==(const SerialWindow&, const SerialWindow&) = default;
};

struct SerialReaderOptions {
    bool duplexMachine = false;  // two status characters, back head first
    // The reading-line count reported for a sheet whose deck entry gives none; 0: the last
    // line that any defined window covers.
    int readingLines = 0;
};

// Where a sheet went: the tray commands the program sent for it.
struct TrayEntry {
    int sheet = 0;  // from 1, in deck order
    int tray = 0;   // 1 (DC3 "R04") or 2 (DC3 "R05")
    friend bool operator==(const TrayEntry&, const TrayEntry&) = default;
};

// One window's line of position/level pairs, groups ended by "/" (one group for a box),
// cut from one sheet side.
QByteArray windowLine(const DeckSide& side, const SerialWindow& window);
// The SR-410 table of a side: one CR-ended line per reading line, pairs of position 0..15
// and level for every marked cell.
QByteArray sr410Table(const DeckSide& side, int lines);

class SerialReaderSim {
  public:
    explicit SerialReaderSim(Deck deck, SerialReaderOptions options = {});
    explicit SerialReaderSim(DeckFeed feed, SerialReaderOptions options = {});

    // Bytes written by the program; returns the reader's answer to the complete commands.
    QByteArray take(const QByteArray& bytes);

    const std::vector<SerialWindow>& frontWindows() const { return front_; }
    const std::vector<SerialWindow>& backWindows() const { return back_; }
    const std::vector<TrayEntry>& trays() const { return trays_; }
    // Commands the reader did not know, as written (without CR).
    const std::vector<QByteArray>& unknownCommands() const { return unknown_; }
    int resets() const { return resets_; }
    bool silent() const { return silent_; }
    // Status answers that gave a sheet's fault (its silence included), for fault tests.
    int faultsReported() const { return faultsReported_; }
    bool opensFail() { return setup_.openFailures > 0 && setup_.openFailures-- > 0; }
    // "sheet 3 tray 2" lines, in the order the commands came.
    QStringList trayLog() const;

  private:
    QByteArray command(const QByteArray& line);
    QByteArray status();
    QByteArray lineCount() const;
    QByteArray sideData(bool back) const;
    const DeckSheet* sheet() const;
    int defaultLines() const;

    DeckFeed feed_;
    DeckSetup setup_;
    SerialReaderOptions options_;
    QByteArray pending_;
    bool headStartOpen_ = false;
    int announced_ = 0;  // 1 front, 2 back window announced
    std::vector<SerialWindow> front_, back_;
    bool backHead_ = false;
    std::optional<DeckSheet> held_;  // the sheet in hand
    int current_ = -1;               // its place in the deck, from 0
    int faultFeeds_ = 0;             // feeds of the sheet in hand that reported its fault
    bool sheetRead_ = false;         // the sheet in hand passed its status
    bool sr410Sheet_ = false;        // the sheet in hand was asked for its SR-410 table
    bool silent_ = false;
    int faultsReported_ = 0;
    int resets_ = 0;
    std::vector<TrayEntry> trays_;
    std::vector<QByteArray> unknown_;
};

// The simulated reader behind the SerialPort seam: answers are waiting as soon as the
// command is written.
class SimSerialPort final : public SerialPort {
  public:
    explicit SimSerialPort(SerialReaderSim& reader) : reader_(reader) {}

    void setPortNumber(int number) override { number_ = number; }
    int portNumber() const override { return number_; }
    void setLineSettings(const QString& settings) override { lineSettings_ = settings; }
    bool open() override;
    void close() override;
    bool isOpen() const override { return open_; }
    void setRtsCtsHandshake() override {}
    void raiseRts() override {}
    bool dsr() override { return open_; }
    bool cts() override { return open_; }
    void clearBuffers() override { incoming_.clear(); }
    bool write(const QByteArray& bytes) override;
    int bytesWaiting() override { return static_cast<int>(incoming_.size()); }
    int countWaiting(char c) override { return static_cast<int>(incoming_.count(c)); }
    QByteArray read(int count) override;
    QByteArray readAll() override;
    void waitForNewBytes(int) override {}

    const QString& lineSettings() const { return lineSettings_; }
    // Bytes each way, for wire-time figures.
    qint64 bytesWritten() const { return written_; }
    qint64 bytesRead() const { return read_; }

  private:
    SerialReaderSim& reader_;
    int number_ = 1;
    QString lineSettings_;
    bool open_ = false;
    QByteArray incoming_;
    qint64 written_ = 0, read_ = 0;
};

}  // namespace varnel::sim
