#pragma once
// The Nanhao reader's share of a batch: its start, the format script, one turn of the sheet
// cycle and the pause between sheets.

#include <QString>

#include "batch/turn_outcome.h"

namespace varnel {

struct ProgramState;

// What the Nanhao connection keeps from sheet to sheet.
struct NanhaoConnection {
    QString NanhaoReply;  // the last sheet's 2976 characters as the reader gave them
};

// Loads the OmrUsb library when needed and starts the reader at batch set-up. False refuses
// the batch (the loader's message has been shown); may throw ProgramEnd.
bool nanhaoStart(ProgramState& state);
// Writes "Gecici.txt", pauses when the settings ask for it and loads the script; false
// refuses the batch (after telling the operator).
bool nanhaoWriteScript(ProgramState& state);
// One turn: the sheet for check and output, no sheet, or the batch's end. May throw
// ProgramEnd.
TurnOutcome nanhaoTurn(ProgramState& state);
// The pause after every sheet: two timer ticks.
void nanhaoPause(ProgramState& state);

// Cuts a reply into the windows' texts (WindowText) of the batch's form.
void cutNanhaoReply(ProgramState& state, const QString& reply);

}  // namespace varnel
