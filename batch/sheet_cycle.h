#pragma once
// The sheet cycle: one turn per sheet until the operator stops or the reader ends the batch.

namespace varnel {

struct ProgramState;

// Runs turns of the chosen reader until the batch ends, then restores the buttons.
void runSheetCycle(ProgramState& state);

}  // namespace varnel
