#pragma once
// The headless parts of program start and exit, shared by the main window and varnel-batch.

#include <QString>

namespace varnel {

class FolderLock;
class Operator;
struct ProgramState;

// Before anything of the program folder is touched: its lock. False when another running
// program holds the folder; the operator has been told and the program must end at once,
// having changed no file.
bool lockProgramFolder(FolderLock& lock, Operator& op, const QString& programDir);

// Program start: the program folder, the results database, the settings.
void programStart(ProgramState& state, const QString& programDir);

// "Çı&kış" without the window's own steps: the data-file export, closing the open files and
// appending formName (the form list's text) to the settings file. False when the data file
// could not be written (the operator was told; the rows stay).
bool programExit(ProgramState& state, const QString& formName);

}  // namespace varnel
