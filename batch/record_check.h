#pragma once
// Completing, checking and recording one sheet: accepted sheets become rows of the results
// table, error sheets lines of the error file, rejected sheets nothing.

#include "batch/program_state.h"

namespace varnel {

// The check pass, imprinting and the output of a sheet delivered for check and output.
SheetResult checkAndOutput(ProgramState& state);
// An error sheet delivered before any decoding: written, counted, put into tray 2.
void errorSheetOutput(ProgramState& state);

// The correction dialog for window i, with or without painting its preview box.
void correctWindow(ProgramState& state, int i, bool paint);

}  // namespace varnel
