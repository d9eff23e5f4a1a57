#pragma once
// The engine's operator policy for what a reader met: one routine for the empty tray, "stop or
// go on" after a reader condition, and the retry-or-end questions of a reader's set-up.

#include "backend/reader_condition.h"

namespace varnel {

struct ProgramState;

// Reports an empty tray (the batch then continues with "Devam") before anything is asked;
// then asks the condition's question: Yes goes on, No stops the batch after closing the open
// files, or ends the program at once (ProgramEnd) when the condition says so. A condition
// without a question answers what it means unasked.
ErrorAnswer answerReaderCondition(ProgramState& state, const ReaderCondition& condition);

}  // namespace varnel
