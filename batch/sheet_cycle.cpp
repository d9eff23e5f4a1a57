#include "batch/sheet_cycle.h"

#include "batch/program_state.h"
#include "batch/record_check.h"

namespace varnel {

void runSheetCycle(ProgramState& state) {
    state.batch.PrintCount = 0;
    ReaderBackend& reader = chosenReader(state);
    for (;;) {
        if (state.batch.StopRequested) {
            state.batch.StopRequested = false;
            batchStopped(state, BatchPhase::Stopped);
            break;
        }
        state.DisplayText.clear();
        if (state.events.turnStarted) state.events.turnStarted();
        state.op.yield();

        const TurnOutcome outcome = reader.turn();
        if (outcome == TurnOutcome::EndBatch) break;
        if (outcome == TurnOutcome::Sheet) checkAndOutput(state);
        if (outcome == TurnOutcome::ErrorSheet) errorSheetOutput(state);
        reader.afterTurn();
    }
    batchEnded(state);
    if (state.events.batchEnded) state.events.batchEnded();
}

}  // namespace varnel
