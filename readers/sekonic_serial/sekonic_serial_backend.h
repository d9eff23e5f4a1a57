#pragma once
// The Sekonic reader on a serial port ("Com1", "Com2", "USB 731"), ordinary or SR-410: opening
// at set-up, the window definitions, one turn of the sheet cycle, the barcode and the trays.

#include <QString>
#include <memory>

#include "backend/reader_backend.h"
#include "decode/marks.h"
#include "device/serial_port.h"
#include "sekonic_serial/serial_waits.h"

namespace varnel {

struct SerialLink;

// What the serial connection keeps from batch to batch.
struct SerialConnection {
    // The port; made on first use as the Qt port of the program folder unless a simulated
    // reader was put here.
    std::unique_ptr<SerialPort> port;
    qint64 waitLimitMs = kReaderWaitLimitMs;
};

// The pause after "?": the sine of every number from 1 to this.
inline constexpr int kStatusPausePasses = 1000000;

// The status of a sheet read cleanly, by machine and paper.
bool cleanStatus(const QString& status, bool duplexMachine, bool duplexPaper);

class SekonicSerialBackend final : public ReaderBackend {
  public:
    explicit SekonicSerialBackend(const ReaderContext& ctx) : ctx_(ctx) {}

    // Open_Port; false ends the batch.
    bool open() override;
    // Each definition is sent as soon as the form reading hands it over.
    void formWindow(const QString& Win, const QString& Tip) override;
    QStringList formLimits(const FormDefinition& form) const override;
    TurnOutcome turn(Sheet& sheet) override;
    bool readBarcode(WindowTexts& WindowText) override;
    void putInTray(Tray tray) override;

    SerialConnection& connection() { return serial_; }
    SerialPort& port();

    // Cuts a sheet's whole reply into the windows' texts: one line a window, or the SR-410
    // mark table; fixed values and labels applied.
    void decodeReply(const QString& reply, Sheet& sheet);

  private:
    SerialLink link();
    void preparePort();
    // Opens the port and resets the reader (Open_Port).
    bool openPort();
    // The status in StatusText_ settled by the engine (Hata); false when the batch stops.
    bool settleStatus();
    void decodeSr410(const QString& reply, Sheet& sheet);
    void decodeLines(QString reply, Sheet& sheet);

    const ReaderContext& ctx_;
    SerialConnection serial_;
    Sr410Marks sr410Marks_;
    QString StatusText_;
    // Window definitions sent for each side this batch: the lines of that side's reply.
    int frontWindows_ = 0;
    int backWindows_ = 0;
};

}  // namespace varnel
