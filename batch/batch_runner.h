#pragma once
// varnel-batch's work: program start, one Click of "&Oku", the batch, and the exit, with a
// scripted operator and a transcript.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "batch/folder_lock.h"
#include "settings/settings.h"

namespace varnel {

struct RunnerOptions {
    QString programDir;
    QString formName;
    QString dataFile;
    QStringList answers;
    int stopAfter = 0;               // press "&Dur" during this turn; 0 never
    bool continueAfterStop = false;  // press "Devam" once more before the exit
    // Where rows an earlier batch left go when their own data file cannot be written: the
    // question gets Yes and the dialog this file. Empty: the question is answered by the
    // script, and a Yes finds the dialog cancelled.
    QString leftoverFile;
    // Simulated time: one millisecond and one timer tick each pass of the event loop. Off, the
    // waits run on the monotonic clock and the timers tick at their own intervals, as in the
    // window.
    bool simulatedTime = false;
    // The reader whatever the settings say ("--reader usb|serial|nanhao|image"), and the
    // folder of page images the image reader reads ("--pages").
    std::optional<ReaderKind> reader;
    QString pagesDir;
};

inline constexpr int kRunExited = 0;
// The exit could not write the data file; the rows stay in okuma.mdb for the next start.
inline constexpr int kRunExportFailed = 1;
inline constexpr int kRunBadArguments = 2;
inline constexpr int kRunProgramEnded = 3;
// Another running program holds the program folder; no file was touched.
inline constexpr int kRunFolderInUse = kFolderInUseExit;
// The batch was refused because a file it needs cannot be used: the results database, the
// data file or its error file (the operator was told why); the exit ran.
inline constexpr int kRunFilesUnusable = 5;

// Runs the batch; every transcript line goes to `line`, progress (sheets, error sheets,
// sheets per minute) to `progress` when given. Returns kRunExited, kRunExportFailed,
// kRunProgramEnded, kRunFolderInUse or kRunFilesUnusable.
int runBatch(const RunnerOptions& options, const std::function<void(const QString&)>& line,
             const std::function<void(const QString&)>& progress = {});

// The options from varnel-batch's arguments, or the reason they are wrong.
struct ParsedArguments {
    std::optional<RunnerOptions> options;
    QString error;
};
ParsedArguments parseRunnerArguments(const QStringList& arguments);

}  // namespace varnel
