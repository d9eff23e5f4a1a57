#include "batch/program.h"

#include <QDir>
#include <QFileInfo>

#include "batch/center_sheet.h"
#include "batch/folder_lock.h"
#include "batch/key_checks.h"
#include "batch/left_rows.h"
#include "batch/program_state.h"
#include "settings/settings_file.h"

namespace varnel {

namespace {

bool sameFile(const QString& a, const QString& b) {
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// Rows an earlier run left in the results tables (it ended at once, crashed or was killed
// before "Çı&kış" exported them) go to that run's data file before anything else, so that
// no accepted sheet waits for an exit that never comes.
void recoverLeftRows(ProgramState& state) {
    ResultsDb& db = state.results;
    if (!db.usable()) return;
    const std::optional<BatchInfo> info = db.batchInfo();
    // Without its data file the batch start asks what to do with the rows. Told even when no
    // row is left: a sheet read but never stored, or a warning that a start ended while it
    // was shown.
    if (db.recordCount() <= 0 || !info || info->dataFile.trimmed().isEmpty()) {
        const std::optional<UntrayedSheets> held = db.heldWarning();
        UntrayedSheets untrayed = held ? *held : db.untrayedSheets();
        if (!held) untrayed.count = 0;  // rows that wait: told when they are written
        const QString warning = trayWarning(untrayed, false);
        if (!warning.isEmpty()) state.op.message(warning, Buttons::Ok, Icon::Error);
        if (held || !warning.isEmpty()) {
            if (!held) db.holdWarning(untrayed);  // the unstored sheet is not told again
            trayWarningSeen(db);
        }
        return;
    }
    const UntrayedSheets untrayed = heldTrayWarning(db);
    const QString warning = trayWarning(untrayed, false);
    const ExportResult result = db.exportRows(leftRowsOptions(state.settings, *info));
    if (!result.ok) {
        state.op.message(QStringLiteral("Önceki okumadan kalan kağıtlar ") + result.path +
                             QStringLiteral(" dosyasına yazılamadı.") + u'\r' + result.error +
                             (warning.isEmpty() ? QString() : u'\r' + warning),
                         Buttons::Ok, Icon::Error);
    } else if (result.lines > 0) {
        state.op.message(leftRowsWritten(result, untrayed), Buttons::Ok);
    } else if (!warning.isEmpty()) {
        state.op.message(warning, Buttons::Ok, Icon::Error);
    }
    trayWarningSeen(db);
}

}  // namespace

bool lockProgramFolder(FolderLock& lock, Operator& op, const QString& programDir) {
    const QString dir = QDir(programDir).absolutePath();
    if (lock.lock(dir) != FolderLock::Result::InUse) return true;
    op.message(folderInUseMessage(dir, lock.ownerPid()), Buttons::Ok, Icon::Error);
    return false;
}

namespace {

// How long the exit waits for the center to take what the outbox still holds.
constexpr auto kCenterExitWait = std::chrono::seconds(3);

// With "merkez.ini" the sheets also go to the results center; what an earlier run left in
// the outbox goes first. A file that cannot be used is reported, and the program runs
// without a center.
void startCenter(ProgramState& state) {
    state.center.reset();
    if (!state.results.usable()) return;
    QString message;
    state.center =
        center::Station::open(state.ProgramDir, state.results.database().databaseName(), message);
    if (!message.isEmpty()) state.op.message(message, Buttons::Ok, Icon::Error);
    if (!state.center) return;
    state.results.setSheetHook(centerOutboxHook(state));
    state.op.setText(Control::LabelMerkez, state.center->statusText());
    state.op.setVisible(Control::LabelMerkez, true);
}

void waitForCenter(ProgramState& state) {
    center::Station* station = state.center.get();
    if (!station) return;
    state.op.setText(Control::LabelMerkez, QStringLiteral("Merkeze gönderiliyor: ") +
                                               QString::number(station->status().waiting) +
                                               QStringLiteral(" kağıt"));
    const bool empty = station->drain(kCenterExitWait, [&state] { state.op.yield(); });
    tellCenterNews(state);
    const QString text = station->exitText(empty);
    state.op.setText(Control::LabelMerkez, text);
    if (state.events.centerDone) state.events.centerDone(text);
}

}  // namespace

void programStart(ProgramState& state, const QString& programDir) {
    state.Exiting = false;
    state.ProgramDir = QDir(programDir).absolutePath();
    QDir::setCurrent(state.ProgramDir);
    // A database that cannot be used is left untouched and reported now; every batch start
    // refuses to read sheets it could not store.
    if (state.results.open(state.ProgramDir) == ResultsDb::OpenStatus::Unusable)
        state.op.message(QStringLiteral("Sonuç veritabanı (okuma.mdb) kullanılamıyor.") + u'\r' +
                             state.results.lastError(),
                         Buttons::Ok, Icon::Error);
    state.batch.SheetCount = 0;
    state.batch.ErrorSheetCount = 0;
    state.batch.ContinueBatch = false;
    state.batch.StopRequested = false;
    QString settingsProblem;
    state.settings = readSettingsFile(state.ProgramDir, &settingsProblem);
    // Else the defaults would surface only as a reader that does not answer.
    if (!settingsProblem.isEmpty()) state.op.message(settingsProblem, Buttons::Ok, Icon::Error);
    // The export rules need the settings (extension, separator); nothing else may come first.
    recoverLeftRows(state);
    startCenter(state);
}

bool programExit(ProgramState& state, const QString& formName) {
    state.Exiting = true;
    const BatchState& batch = state.batch;
    ResultsDb& db = state.results;
    // The rows are written all the same, through the connection that holds them.
    if (const QString replaced = db.replacedFiles(); !replaced.isEmpty())
        state.op.message(replaced, Buttons::Ok, Icon::Error);
    // The export shows the hourglass and hides the sheet display while it writes.
    state.op.setBusyCursor(true);
    state.op.setVisible(Control::Picture3, false);
    ExportResult result;
    const std::optional<BatchInfo> info = db.usable() ? db.batchInfo() : std::nullopt;
    // Only the data file the tables belong to is written: one that a refused batch merely
    // named is never opened (replacing it would empty a file an earlier batch wrote).
    if (info && !batch.DataFile.trimmed().isEmpty() && sameFile(info->dataFile, batch.DataFile)) {
        ExportOptions options =
            leftRowsOptions(state.settings, {batch.DataFile, batch.AppendAnswer});
        options.recordedName = false;  // the export's own rule for the extension
        result = db.exportRows(options);
    }
    state.op.setBusyCursor(false);
    if (!result.ok)
        state.op.message(
            QStringLiteral("Veri dosyası yazılamadı: ") + result.path + u'\r' + result.error,
            Buttons::Ok, Icon::Error);
    waitForCenter(state);
    closeOpenFiles(state);
    if (!formName.isEmpty()) appendFormName(state.ProgramDir, formName);
    return result.ok;
}

}  // namespace varnel
