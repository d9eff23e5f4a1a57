/*
 * Keeps two phases apart: `phase` is what the batch is doing now, `stopPhase` whether the next
 * Click continues it. A Click calls batchRunning, a stop calls batchStopped while the batch is
 * still winding down, and batchEnded then copies stopPhase into phase.
 */
#include "batch/batch_phase.h"

#include "batch/program_state.h"

namespace varnel {

namespace {

void setRunningButtons(Operator& op, bool running) {
    // "Besle" would work the reader from inside the batch's event passes.
    for (Control c : {Control::Command1, Control::Command2, Control::Command3, Control::Command13,
                      Control::Combo1, Control::Command6})
        op.setEnabled(c, !running);
    op.setEnabled(Control::Command12, running);
}

}  // namespace

bool continuesBatch(const ProgramState& state) {
    return state.stopPhase != BatchPhase::Idle;
}

QString command1Caption(const ProgramState& state) {
    return continuesBatch(state) ? QStringLiteral("Devam") : QStringLiteral("&Oku");
}

void batchRunning(ProgramState& state) {
    state.phase = BatchPhase::Running;
    setRunningButtons(state.op, true);
}

void batchStopped(ProgramState& state, BatchPhase how) {
    state.stopPhase = how;
    if (how == BatchPhase::Stopped) state.op.setDefaultButton(Control::Command1);
    state.op.setText(Control::Command1, command1Caption(state));
}

void batchEnded(ProgramState& state) {
    state.phase = state.stopPhase;
    setRunningButtons(state.op, false);
    // The center stops counting on the station's sheets.
    if (state.center) state.center->batchEnded();
}

void settingsChanged(ProgramState& state) {
    // Readers are compared by address, so new settings that still choose the same reader leave the
    // stopped batch as it is.
    if (!continuesBatch(state) || &chosenReader(state) == state.batch.reader) return;
    state.stopPhase = state.phase = BatchPhase::Idle;
    // Left true, the flag would make readBatch skip the set-up and, finding no reader, end at
    // once.
    state.batch.ContinueBatch = false;
    state.batch.reader = nullptr;
    state.op.setText(Control::Command1, command1Caption(state));
}

}  // namespace varnel
