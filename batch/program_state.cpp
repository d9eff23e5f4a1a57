/*
 * Wires the readers to the program state: they receive its settings, form and counters, and hand
 * back conditions met and sheet movements through two callbacks.
 */
#include "batch/program_state.h"

#include "batch/reader_conditions.h"

namespace varnel {

ProgramState::ProgramState(Operator& oper, std::span<const ReaderEntry> readerTable)
    : op(oper),
      readerContext{op,
                    settings,
                    ProgramDir,
                    batch.form,
                    batch.FmtFile,
                    batch.IdlePollLimit,
                    ShowRawReply,
                    batch.SheetCount,
                    [this](const ReaderCondition& c) { return answerReaderCondition(*this, c); },
                    [this](bool out) {
                        // The sheet being fed is not counted yet, so with SheetCount 7 it is
                        // announced as 8.
                        if (out)
                            results.sheetFed(batch.SheetCount + 1);
                        else
                            results.sheetDecided();
                    }},
      readers(readerContext, readerTable) {}

}  // namespace varnel
