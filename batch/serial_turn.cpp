#include "batch/serial_turn.h"

#include "batch/program_state.h"

namespace varnel {

namespace {
void notYet(ProgramState& state) {
    state.op.message(QStringLiteral("Seri bağlantı henüz desteklenmiyor"), Buttons::Ok);
}
}  // namespace

bool serialOpen(ProgramState& state) {
    notYet(state);
    return false;
}

void serialSendWindow(ProgramState&, const QString&, const QString&) {}

TurnOutcome serialTurn(ProgramState& state) {
    notYet(state);
    return TurnOutcome::EndBatch;
}

bool serialBarcode(ProgramState&) {
    return true;
}

void serialEject(ProgramState&, bool) {}

}  // namespace varnel
