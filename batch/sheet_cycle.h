#pragma once
// The sheet cycle: one turn per sheet until the operator stops or the reader ends the batch.

#include "batch/turn_outcome.h"

namespace varnel {

struct ProgramState;
struct DecodeOptions;

// Runs turns until the batch ends, then restores the buttons.
void runSheetCycle(ProgramState& state);

// The Sekonic USB reader's turn: feed, status, marks of the front and (two-sided paper) of
// the back, decoding.
TurnOutcome usbTurn(ProgramState& state);

// The decoders' form-wide options from the batch's form and the settings.
DecodeOptions decodeOptions(const ProgramState& state);

}  // namespace varnel
