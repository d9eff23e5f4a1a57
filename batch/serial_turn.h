#pragma once
// The Sekonic serial connection's share of a batch: opening at set-up, the window
// definitions, one turn of the sheet cycle, the barcode and the output tray.

#include <QString>

#include "batch/turn_outcome.h"

namespace varnel {

struct ProgramState;

// What the serial connection keeps from batch to batch.
struct SerialConnection {};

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

}  // namespace varnel
