#pragma once
// The Nanhao reader's share of a batch: its start, the format script, one turn of the sheet
// cycle and the pause between sheets.

#include "batch/turn_outcome.h"

namespace varnel {

struct ProgramState;

// What the Nanhao connection keeps from batch to batch.
struct NanhaoConnection {};

// Starts the reader at batch set-up.
void nanhaoStart(ProgramState& state);
// Writes and loads the format script; false refuses the batch (after telling the operator).
bool nanhaoWriteScript(ProgramState& state);
// One turn: the sheet for check and output, or the batch's end.
TurnOutcome nanhaoTurn(ProgramState& state);
// The pause after every sheet.
void nanhaoPause(ProgramState& state);

}  // namespace varnel
