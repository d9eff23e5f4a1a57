#pragma once
// What a batch gives the results center of its sheets (only with "merkez.ini").

#include <QString>

#include "batch/results_db.h"

namespace varnel {

struct ProgramState;

// The form's name, as the form list shows it: the center's exam unless "merkez.ini" names one.
QString batchFormName(const ProgramState& state);

// The sheet's row in the center's outbox, added in the same transaction as its own row;
// empty without a center.
SheetHook centerOutboxHook(ProgramState& state);

}  // namespace varnel
