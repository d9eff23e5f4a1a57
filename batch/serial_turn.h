#pragma once
// The Sekonic serial connection's share of a batch: opening at set-up, the window
// definitions, one turn of the sheet cycle, the barcode and the output tray.

#include <QString>
#include <memory>

#include "batch/turn_outcome.h"
#include "device/serial_port.h"
#include "device/serial_waits.h"

namespace varnel {

struct ProgramState;

// What the serial connection keeps from batch to batch.
struct SerialConnection {
    // The port; made on first use as the Qt port of the program folder unless a simulated
    // reader was put here.
    std::unique_ptr<SerialPort> port;
    qint64 waitLimitMs = kReaderWaitLimitMs;
};

SerialPort& serialPort(ProgramState& state);

// Batch start, for every reader kind: when the port is closed, its number (1 for "Com1",
// else 2, 5 for "USB 731"), the line settings of the chosen speed, and open. Failures are
// ignored.
void serialPreparePort(ProgramState& state);
// Open_Port at batch set-up; false ends the batch.
bool serialOpen(ProgramState& state);
// Window: one window definition sent as soon as the form reading hands it over.
void serialSendWindow(ProgramState& state, const QString& Win, const QString& Tip);
// One turn: the sheet for check and output, an error sheet, an early end, or the batch's end.
TurnOutcome serialTurn(ProgramState& state);
// The barcode of an accepted sheet; false rejects the sheet.
bool serialBarcode(ProgramState& state);
// The output tray of a recorded (accepted) or error sheet.
void serialEject(ProgramState& state, bool accepted);

// The two hidden service buttons, on the program's port.
void serialCommand8(ProgramState& state);
void serialCommand9(ProgramState& state);

// The pause after "?": the sine of every number from 1 to this.
inline constexpr int kStatusPausePasses = 1000000;

// Cuts a sheet's whole reply into the windows' texts (WindowText): one line a window, or the
// SR-410 mark table; fixed values and labels applied.
void serialDecodeReply(ProgramState& state, const QString& reply);
// The status of a sheet read cleanly, by machine and paper.
bool cleanStatus(const QString& status, bool duplexMachine, bool duplexPaper);

}  // namespace varnel
