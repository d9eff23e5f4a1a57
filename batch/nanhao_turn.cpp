#include "batch/nanhao_turn.h"

#include "batch/program_state.h"

namespace varnel {

namespace {
void notYet(ProgramState& state) {
    state.op.message(QStringLiteral("Nanhao okuyucu henüz desteklenmiyor"), Buttons::Ok);
}
}  // namespace

void nanhaoStart(ProgramState&) {}

bool nanhaoWriteScript(ProgramState& state) {
    notYet(state);
    return false;
}

TurnOutcome nanhaoTurn(ProgramState& state) {
    notYet(state);
    return TurnOutcome::EndBatch;
}

void nanhaoPause(ProgramState&) {}

}  // namespace varnel
