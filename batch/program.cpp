#include "batch/program.h"

#include <QDir>

#include "batch/folder_lock.h"
#include "batch/program_state.h"
#include "settings/settings_file.h"

namespace varnel {

namespace {

ExportOptions exportOptions(const ProgramState& state, const BatchInfo& info) {
    ExportOptions options;
    options.dataFile = info.dataFile;
    options.DataExtension = state.settings.DataExtension;
    options.AppendAnswer = info.appendAnswer;
    options.separatorOn = state.settings.separatorOn();
    options.separator = state.settings.separatorText;
    return options;
}

// Rows an earlier run left in the results tables (it ended at once, crashed or was killed
// before "Çı&kış" exported them) go to that run's data file before anything else, so that
// no accepted sheet waits for an exit that never comes.
void recoverLeftRows(ProgramState& state) {
    ResultsDb& db = state.results;
    if (!db.usable() || db.recordCount() <= 0) return;
    const std::optional<BatchInfo> info = db.batchInfo();
    // Without its data file the batch start asks what to do with them.
    if (!info || info->dataFile.trimmed().isEmpty()) return;
    // Where the batch wrote, whatever the extension setting says now.
    ExportOptions options = exportOptions(state, *info);
    options.recordedName = true;
    const ExportResult result = db.exportRows(options);
    if (!result.ok) {
        state.op.message(QStringLiteral("Önceki okumadan kalan kağıtlar ") + result.path +
                             QStringLiteral(" dosyasına yazılamadı.") + u'\r' + result.error,
                         Buttons::Ok, Icon::Error);
        return;
    }
    if (result.lines > 0)
        state.op.message(QStringLiteral("Önceki okumadan kalan ") + QString::number(result.lines) +
                             QStringLiteral(" kağıt ") + result.path +
                             QStringLiteral(" dosyasına yazıldı."),
                         Buttons::Ok);
}

}  // namespace

bool lockProgramFolder(FolderLock& lock, Operator& op, const QString& programDir) {
    const QString dir = QDir(programDir).absolutePath();
    if (lock.lock(dir) != FolderLock::Result::InUse) return true;
    op.message(folderInUseMessage(dir, lock.ownerPid()), Buttons::Ok, Icon::Error);
    return false;
}

void programStart(ProgramState& state, const QString& programDir) {
    state.Exiting = 0;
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
    state.batch.StopRequested = 0;
    state.settings = readSettingsFile(state.ProgramDir);
    // The export rules need the settings (extension, separator); nothing else may come first.
    recoverLeftRows(state);
}

void programExit(ProgramState& state, const QString& formName) {
    state.Exiting = 1;
    const BatchState& batch = state.batch;
    // The export shows the hourglass and hides the sheet display while it writes.
    state.op.setBusyCursor(true);
    state.op.setVisible(Control::Picture3, false);
    ExportResult result;
    if (state.results.usable() && !batch.DataFile.trimmed().isEmpty())
        result =
            state.results.exportRows(exportOptions(state, {batch.DataFile, batch.AppendAnswer}));
    state.op.setBusyCursor(false);
    if (!result.ok)
        state.op.message(
            QStringLiteral("Veri dosyası yazılamadı: ") + result.path + u'\r' + result.error,
            Buttons::Ok, Icon::Error);
    closeOpenFiles(state);
    if (!formName.isEmpty()) appendFormName(state.ProgramDir, formName);
}

}  // namespace varnel
