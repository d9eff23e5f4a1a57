/*
 * Turns a reader's condition into an answer to go on or stop, asking the operator when it carries
 * a question.
 */
#include "batch/reader_conditions.h"

#include "batch/program_state.h"

namespace varnel {

ErrorAnswer answerReaderCondition(ProgramState& state, const ReaderCondition& condition) {
    if (condition.trayEmpty) batchStopped(state, BatchPhase::StoppedOnEmptyTray);
    if (!condition.question) return condition.unasked;
    if (state.op.message(*condition.question, Buttons::YesNo, Icon::None, condition.title) ==
        Answer::Yes)
        return ErrorAnswer::GoOn;
    // Thrown before closeOpenFiles, so the error file stays open here.
    if (condition.onNo == ReaderCondition::OnNo::EndProgram) throw ProgramEnd{};
    closeOpenFiles(state);
    return ErrorAnswer::Stop;
}

}  // namespace varnel
