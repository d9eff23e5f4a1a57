#include "batch/sheet_cycle.h"

#include "batch/program_state.h"
#include "batch/record_check.h"

namespace varnel {

void pauseTicks(ProgramState& state, int ticks) {
    state.ticks.TickCount = 0;
    state.op.setTimer1Enabled(true);
    while (state.ticks.TickCount < ticks) state.op.yield();
    state.op.setTimer1Enabled(false);
}

void runSheetCycle(ProgramState& state) {
    state.batch.PrintCount = 0;
    ReaderBackend& reader = batchReader(state);
    for (;;) {
        if (state.batch.StopRequested) {
            state.batch.StopRequested = false;
            batchStopped(state, BatchPhase::Stopped);
            break;
        }
        state.DisplayText.clear();
        if (state.events.turnStarted) state.events.turnStarted();
        state.op.yield();

        Sheet sheet = sheetInHand(state);
        const TurnOutcome outcome = reader.turn(sheet);
        if (outcome == TurnOutcome::EndBatch) break;
        if (outcome == TurnOutcome::Sheet) checkAndOutput(state);
        if (outcome == TurnOutcome::ErrorSheet) errorSheetOutput(state);
        if (const int ticks = reader.ticksAfterTurn(); ticks > 0) pauseTicks(state, ticks);
    }
    batchEnded(state);
    if (state.events.batchEnded) state.events.batchEnded();
}

}  // namespace varnel
