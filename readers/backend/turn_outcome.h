#pragma once
// How one connection's turn of the sheet cycle ended.

namespace varnel {

enum class TurnOutcome {
    Sheet,       // WindowText holds the sheet: check and output
    ErrorSheet,  // unreadable before decoding: straight to the error-sheet output
    NoSheet,     // the turn ended early without a sheet
    EndBatch,    // the batch ends
};

}  // namespace varnel
