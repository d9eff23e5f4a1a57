#pragma once
// The state of the batch that "&Oku" / "Devam" starts, and the captions and buttons that
// follow it.

#include <QString>

namespace varnel {

struct ProgramState;

enum class BatchPhase {
    Idle,                // "&Oku": the next Click sets a new batch up
    Running,             // between the Click and the end of the batch
    Stopped,             // "Devam" after "&Dur"
    StoppedOnEmptyTray,  // "Devam" after the reader's empty tray, whatever the answer
};

// A stopped batch stays stopped for good: every later Click continues it.
bool continuesBatch(const ProgramState& state);
// The caption of Command1 for the state: "&Oku" or "Devam".
QString command1Caption(const ProgramState& state);

// The Click: the buttons of a running batch.
void batchRunning(ProgramState& state);
// "&Dur" reached the top of a turn, or the reader met the empty tray: Command1 reads "Devam"
// from now on (after "&Dur" it is also the default button).
void batchStopped(ProgramState& state, BatchPhase how);
// The batch ended (or did not start): the buttons as between batches.
void batchEnded(ProgramState& state);

// The settings panel closed with new settings. A batch stopped on another reader than the
// settings now choose ends: "Devam" would read with a reader never set up for its form. The
// next Click sets a new batch up ("&Oku"); the rows of the batch that ended stay in the
// results tables until the next batch start or the exit writes them to their data file.
void settingsChanged(ProgramState& state);

}  // namespace varnel
