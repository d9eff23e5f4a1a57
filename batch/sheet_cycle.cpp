#include "batch/sheet_cycle.h"

#include "batch/program_state.h"
#include "batch/record_check.h"

namespace varnel {

void pauseTicks(ProgramState& state, int ticks) {
    state.ticks.TickCount = 0;
    state.op.setTimer1Enabled(true);
    while (state.ticks.TickCount < ticks) state.op.waitForEvents();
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
        // A sheet put aside before its check has no windows in error; the sheet before's are
        // not its own.
        state.ErrorWindows.clear();
        if (state.events.turnStarted) state.events.turnStarted();
        state.op.yield();

        Sheet sheet = sheetInHand(state);
        const TurnOutcome outcome = reader.turn(sheet);
        if (outcome == TurnOutcome::Sheet) checkAndOutput(state);
        if (outcome == TurnOutcome::ErrorSheet) errorSheetOutput(state);
        // Whatever became of a sheet the reader put out, the program has now decided on it.
        state.results.sheetDecided();
        if (outcome == TurnOutcome::EndBatch) break;
        if (const int ticks = reader.ticksAfterTurn(); ticks > 0) pauseTicks(state, ticks);
    }
    batchEnded(state);
    if (state.events.batchEnded) state.events.batchEnded();
}

}  // namespace varnel
