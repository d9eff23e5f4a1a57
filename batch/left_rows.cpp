/*
 * Prepares the export of rows left by an earlier batch and words its outcome for the operator.
 * leftRowsOptions() is the starting point for the batch's own file; leftRowsElsewhere() redirects
 * those options to a file the operator picks, runs the export and reports it through
 * leftRowsWritten().
 */
#include "batch/left_rows.h"

#include <QFileInfo>

#include "batch/data_names.h"
#include "batch/program_state.h"

namespace varnel {

ExportOptions leftRowsOptions(const Settings& settings, const BatchInfo& info) {
    ExportOptions options;
    options.dataFile = info.dataFile;
    options.DataExtension = settings.DataExtension;
    options.AppendAnswer = info.appendAnswer;
    options.separatorOn = settings.separatorOn();
    options.separator = settings.separatorText;
    // Where the batch wrote, whatever the extension setting says now.
    options.recordedName = true;
    return options;
}

QString leftRowsWritten(const ExportResult& result, const UntrayedSheets& untrayed) {
    QString text = QStringLiteral("Önceki okumadan kalan ") + QString::number(result.lines) +
                   QStringLiteral(" kağıt ") + result.path + QStringLiteral(" dosyasına yazıldı.");
    if (untrayed.count <= 0) return text;
    // The last sheet is named by its key field when it has one, otherwise by its number, as in
    // "12. kağıt".
    const QString last = untrayed.hasKey
                             ? QStringLiteral("anahtar alanı: ") + untrayed.key
                             : QString::number(untrayed.number) + QStringLiteral(". kağıt");
    return text + u'\r' + QStringLiteral("Bunlardan ") + QString::number(untrayed.count) +
           QStringLiteral(" kağıt kaydedildi ama çıkış tepsisine konmadı; sonuncusu (") + last +
           QStringLiteral(") okuyucuda kalmış olabilir: yeniden okutmadan okuyucudan alınız.");
}

bool leftRowsElsewhere(ProgramState& state, const BatchInfo& info) {
    // A No here, or a cancelled dialog below, returns before anything is exported.
    if (state.op.message(kOtherFileQuestion, Buttons::YesNo, Icon::Error) != Answer::Yes)
        return false;
    OpenFileRequest request;
    request.title = kOtherFileTitle;
    request.filters = dataFileFilters(state.settings.DataExtension);
    request.pathMustExist = true;
    const QString chosen = state.op.openFile(request);
    if (chosen.isEmpty()) return false;
    ResultsDb& db = state.results;
    // Read before exportRows(), so that the message tells of the rows as they stood before the
    // export.
    const UntrayedSheets untrayed = db.untrayedSheets();
    // The recorded file and append answer are replaced below: a batch that had answered 7
    // (replace) still appends to the chosen file. The separator settings stay as set here.
    ExportOptions options = leftRowsOptions(state.settings, info);
    // Named as the data file dialog's choice is: its own extension gives way to the setting's.
    options.dataFile = cutDataName(chosen) + u'.' + state.settings.DataExtension;
    // A file that is there already keeps what it holds.
    options.AppendAnswer = kAppendYes;
    options.elsewhere = true;
    const ExportResult result = db.exportRows(options);
    if (!result.ok) {
        state.op.message(QStringLiteral("Önceki okumadan kalan kağıtlar ") + result.path +
                             QStringLiteral(" dosyasına da yazılamadı.") + u'\r' + result.error,
                         Buttons::Ok, Icon::Error);
        return false;
    }
    state.op.message(leftRowsWritten(result, untrayed), Buttons::Ok);
    return true;
}

}  // namespace varnel
