#pragma once
// What the readers' error routines hand back, and what they ask of the program around them.

#include <functional>

namespace varnel {

// The outcome of an error routine: nothing to answer (no fault, or one passed over), go on
// (the operator's Yes, or a fault the settings let go on unasked), or stop (the operator's
// No; the open files have been closed).
enum class ErrorAnswer { None, GoOn, Stop };

struct ErrorHooks {
    // The reader met the empty tray: from now on the batch continues with "Devam". Called
    // before the operator is asked.
    std::function<void()> emptyTray;
    // "Closes every file that the program has open", before a No ends the batch.
    std::function<void()> closeOpenFiles;
};

inline void reportEmptyTray(const ErrorHooks& hooks) {
    if (hooks.emptyTray) hooks.emptyTray();
}

inline void closeFilesBeforeStop(const ErrorHooks& hooks) {
    if (hooks.closeOpenFiles) hooks.closeOpenFiles();
}

}  // namespace varnel
