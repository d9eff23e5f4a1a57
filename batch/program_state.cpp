#include "batch/program_state.h"

#include "batch/reader_conditions.h"

namespace varnel {

ProgramState::ProgramState(Operator& oper, std::span<const ReaderEntry> readerTable)
    : op(oper),
      readerContext{op,
                    settings,
                    ProgramDir,
                    batch.form,
                    batch.IdlePollLimit,
                    ShowRawReply,
                    [this](const ReaderCondition& c) { return answerReaderCondition(*this, c); }},
      readers(readerContext, readerTable) {}

}  // namespace varnel
