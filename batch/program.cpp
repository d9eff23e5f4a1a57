#include "batch/program.h"

#include <QDir>

#include "batch/program_state.h"
#include "settings/settings_file.h"

namespace varnel {

void programStart(ProgramState& state, const QString& programDir) {
    state.Exiting = 0;
    state.ProgramDir = QDir(programDir).absolutePath();
    QDir::setCurrent(state.ProgramDir);
    // A database that cannot be used is reported when a batch is started.
    state.results.open(state.ProgramDir);
    state.batch.SheetCount = 0;
    state.batch.ErrorSheetCount = 0;
    state.batch.ContinueBatch = false;
    state.batch.StopRequested = 0;
    state.settings = readSettingsFile(state.ProgramDir);
}

void programExit(ProgramState& state, const QString& formName) {
    state.Exiting = 1;
    const BatchState& batch = state.batch;
    if (state.results.usable() && !batch.DataFile.trimmed().isEmpty()) {
        ExportOptions options;
        options.dataFile = batch.DataFile;
        options.DataExtension = state.settings.DataExtension;
        options.AppendAnswer = batch.AppendAnswer;
        options.separatorOn = state.settings.separatorOn();
        options.separator = state.settings.separatorText;
        const ExportResult result = state.results.exportRows(options);
        if (!result.ok)
            state.op.message(
                QStringLiteral("Veri dosyası yazılamadı: ") + result.path + u'\r' + result.error,
                Buttons::Ok, Icon::Error);
    }
    closeOpenFiles(state);
    if (!formName.isEmpty()) appendFormName(state.ProgramDir, formName);
}

}  // namespace varnel
