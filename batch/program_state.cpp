#include "batch/program_state.h"

namespace varnel {

ProgramState::ProgramState(Operator& oper)
    : op(oper),
      readerContext{op,
                    settings,
                    ProgramDir,
                    batch.form,
                    batch.IdlePollLimit,
                    ShowRawReply,
                    {[this] { batchStopped(*this, BatchPhase::StoppedOnEmptyTray); },
                     [this] { closeOpenFiles(*this); }}},
      readers(readerContext) {}

}  // namespace varnel
