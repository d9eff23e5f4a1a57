#pragma once
// Everything the program keeps while it runs: settings, the batch in hand, the sheet in hand,
// the readers (each keeping its own connection), the results tables and the open error file.
// The main window and varnel-batch each own one value of it.

#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "backend/window_texts.h"
#include "batch/batch_phase.h"
#include "batch/results_db.h"
#include "center/station.h"
#include "device/operator.h"
#include "device/ticks.h"
#include "formdef/form.h"
#include "registry/readers.h"
#include "settings/settings.h"
#include "text/textfile.h"

namespace varnel {

inline constexpr int kAppendYes = 6;
inline constexpr int kAppendNo = 7;

// The batch's flags, counters and file names, kept from batch to batch.
struct BatchState {
    bool ContinueBatch = false;  // "Devam" pressed: skip the set-up
    bool StopRequested = false;  // "&Dur" was pressed
    QString FmtFile;             // full path of the form file
    QString DataFile;            // data file name with extension
    QString ErrorFileName;       // the ".hat" file beside it
    int AppendAnswer = 0;        // 6 append, 7 replace, 0 when the data file was new
    // Counters are 64-bit: a data file appended to over many batches must not wrap "Sira".
    qint64 SheetCount = 0;
    qint64 ErrorSheetCount = 0;
    qint64 PrintCount = 0;
    int IdlePollLimit = 1000;
    FormDefinition form;
    // The batch's reader: picked from the settings when the batch is set up, and kept until
    // the batch ends, "Devam" included.
    ReaderBackend* reader = nullptr;
};

// Batch events for a transcript (varnel-batch, tests); the window ignores them.
enum class SheetResult { Accepted, Error, Rejected };
struct BatchEvents {
    std::function<void()> turnStarted;
    std::function<void(SheetResult)> sheetDone;
    std::function<void()> batchEnded;
    // What became of the results center's outbox at the exit.
    std::function<void(const QString&)> centerDone;
};

struct ProgramState {
    // The readers are those of the registry's table; tests may hand another table.
    explicit ProgramState(Operator& oper,
                          std::span<const ReaderEntry> readerTable = varnel::readerTable());
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;

    Operator& op;
    Settings settings;
    BatchState batch;
    QString ProgramDir;
    BatchPhase phase = BatchPhase::Idle;
    // What the batch returns to when its cycle ends: Idle until it is first stopped, then how
    // it was stopped, for good.
    BatchPhase stopPhase = BatchPhase::Idle;
    bool Exiting = false;  // the exit has begun
    // The last Click's batch was refused because a file it needs cannot be used (the results
    // database, the data file or its error file): varnel-batch says so in its exit status.
    bool refusedForFiles = false;

    // The sheet in hand.
    WindowTexts WindowText;
    bool SheetOk = true;
    QString ErrorWindows;
    std::array<int, 91> ConditionFlags{};
    // The windows the reader was not sure of on this sheet, for the operator.
    std::vector<DoubtfulWindow> DoubtfulWindows;
    QString DisplayText;
    bool ShowRawReply = false;
    qint64 sheetsHandled = 0;  // sheets that reached an output this run, for the transcript

    TickCounter ticks;

    // Results tables and the error file.
    ResultsDb results;
    LineWriter ErrorFile;
    // The results center, only with "merkez.ini"; kept after the results so it goes first.
    std::unique_ptr<center::Station> center;
    // The rows the center refused that the operator has been told of.
    qint64 refusedTold = 0;
    // The numbers of "liste.csv", as key windows are matched with them; only when the program
    // folder holds the file.
    std::optional<QSet<QString>> classList;

    BatchEvents events;

    // What the readers work on of this state, and every reader the program drives.
    ReaderContext readerContext;
    Readers readers;
};

// The reader that the settings choose, which the next batch will read with.
inline ReaderBackend& chosenReader(ProgramState& state) {
    return state.readers.chosen(state.settings);
}

// The reader of the batch in hand.
inline ReaderBackend& batchReader(ProgramState& state) {
    return *state.batch.reader;
}

// The sheet in hand as a turn writes it: its texts and the batch's typed values.
inline Sheet sheetInHand(ProgramState& state) {
    state.DoubtfulWindows.clear();
    return {state.WindowText, TypedValues(state.batch.form), &state.DoubtfulWindows};
}

// "Closes every file that the program has open": the error file. The results database is
// kept, so that no accepted sheet is lost.
inline void closeOpenFiles(ProgramState& state) {
    state.ErrorFile.close();
}

}  // namespace varnel
