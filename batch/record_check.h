#pragma once
// Completing, checking and recording one sheet: accepted sheets become rows of the results
// table, error sheets lines of the error file, rejected sheets nothing.

#include "batch/program_state.h"

namespace varnel {

// Completion of window i while the sheet is decoded: the fixed value of a "D" window, the
// counter of an "R" window (which then advances).
void applyFixedValue(ProgramState& state, int i);
void applyCounter(ProgramState& state, int i);
// The label mapping of window i (windows whose Cozx holds "~"), and of every window.
void applyLabels(ProgramState& state, int i);
void applyLabelsToAll(ProgramState& state);
// The Nanhao reader's form of the mapping, on every window.
void applyNanhaoLabelsToAll(ProgramState& state);

// The check pass, imprinting and the output of a sheet delivered for check and output.
SheetResult checkAndOutput(ProgramState& state);
// An error sheet delivered before any decoding: written, counted, put into tray 2.
void errorSheetOutput(ProgramState& state);

// The correction dialog for window i, with or without painting its preview box.
void correctWindow(ProgramState& state, int i, bool paint);

}  // namespace varnel
