#pragma once
// The sheet cycle: one turn per sheet until the operator stops or the reader ends the batch.

namespace varnel {

struct ProgramState;

// Runs turns of the chosen reader until the batch ends, then restores the buttons.
void runSheetCycle(ProgramState& state);

// A pause of `ticks` ticks of Timer1, counted from zero, while the event loop runs.
void pauseTicks(ProgramState& state, int ticks);

}  // namespace varnel
