/*
 * Settles the rows an earlier batch left behind: builds the options for exporting them, words the
 * messages and, if the operator agrees, writes them to another file. The tray warning is stored in
 * the database before the export and dropped only after the message showing it has returned, so
 * leftRowsElsewhere() has to keep that order.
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

// Names the path the export reports, not the one asked for, and adds the tray warning on a line of
// its own when there is one.
QString leftRowsWritten(const ExportResult& result, const UntrayedSheets& untrayed) {
    const QString text = QStringLiteral("Önceki okumadan kalan ") + QString::number(result.lines) +
                         QStringLiteral(" kağıt ") + result.path +
                         QStringLiteral(" dosyasına yazıldı.");
    const QString warning = trayWarning(untrayed, true);
    return warning.isEmpty() ? text : text + u'\r' + warning;
}

// The two parts are independent, so both, one or neither may appear. A count of 2 with no key and
// number 57 tells of 2 sheets, the last being "57. kağıt"; a known key is shown in place of the
// number.
QString trayWarning(const UntrayedSheets& untrayed, bool ofRows) {
    QStringList told;
    if (untrayed.count > 0) {
        const QString last = untrayed.hasKey
                                 ? QStringLiteral("anahtar alanı: ") + untrayed.key
                                 : QString::number(untrayed.number) + QStringLiteral(". kağıt");
        const QString lead =
            (ofRows ? QStringLiteral("Bunlardan ") : QStringLiteral("Önceki okumadan ")) +
            QString::number(untrayed.count);
        // Only a sheet never sent to its tray is surely in the reader.
        told << (untrayed.uncertain
                     ? lead +
                           QStringLiteral(" kağıt kaydedildi ama çıkış tepsisine konup konmadığı "
                                          "bilinmiyor; sonuncusu (") +
                           last +
                           QStringLiteral("): kağıt okuyucuda kalmış ya da tepsiye gitmiş "
                                          "olabilir, okuyucudaysa yeniden okutmadan alınız.")
                     : lead +
                           QStringLiteral(" kağıt kaydedildi ama çıkış tepsisine konmadı; "
                                          "sonuncusu (") +
                           last +
                           QStringLiteral(") okuyucuda kalmış olabilir: yeniden okutmadan "
                                          "okuyucudan alınız."));
    }
    // Unlike count, unstored is the position of a single sheet in the batch, and 0 means there is
    // none.
    if (untrayed.unstored > 0)
        told << QStringLiteral("Son okunan kağıt (") + QString::number(untrayed.unstored) +
                    QStringLiteral(". kağıt) kaydedilmedi: yeniden okutunuz.");
    return told.join(u'\r');
}

// A warning already held wins over a fresh look at the tables, which may no longer show the sheets
// it was about. Nothing is stored when there is nothing to tell.
UntrayedSheets heldTrayWarning(ResultsDb& db) {
    if (const std::optional<UntrayedSheets> held = db.heldWarning()) return *held;
    const UntrayedSheets untrayed = db.untrayedSheets();
    if (untrayed.any()) db.holdWarning(untrayed);
    return untrayed;
}

void trayWarningSeen(ResultsDb& db) {
    db.dropHeldWarning();
}

bool leftRowsElsewhere(ProgramState& state, const BatchInfo& info) {
    // A No here, or a cancelled dialog below, returns before anything is exported or the held
    // warning is touched.
    if (state.op.message(kOtherFileQuestion, Buttons::YesNo, Icon::Error) != Answer::Yes)
        return false;
    OpenFileRequest request;
    request.title = kOtherFileTitle;
    request.filters = dataFileFilters(state.settings.DataExtension);
    request.pathMustExist = true;
    const QString chosen = state.op.openFile(request);
    if (chosen.isEmpty()) return false;
    ResultsDb& db = state.results;
    // Taken before exportRows(), so the warning is already in the database if the program ends
    // during the export or the message.
    const UntrayedSheets untrayed = heldTrayWarning(db);
    ExportOptions options = leftRowsOptions(state.settings, info);
    // Named as the data file dialog's choice is: its own extension gives way to the setting's.
    options.dataFile = cutDataName(chosen) + u'.' + state.settings.DataExtension;
    // A file that is there already keeps what it holds.
    options.AppendAnswer = kAppendYes;
    options.elsewhere = true;
    const ExportResult result = db.exportRows(options);
    if (!result.ok) {
        // Nothing was written, so the warning takes its standalone wording instead of "Bunlardan".
        const QString warning = trayWarning(untrayed, false);
        state.op.message(QStringLiteral("Önceki okumadan kalan kağıtlar ") + result.path +
                             QStringLiteral(" dosyasına da yazılamadı.") + u'\r' + result.error +
                             (warning.isEmpty() ? QString() : u'\r' + warning),
                         Buttons::Ok, Icon::Error);
        // The failure message has shown the warning as well, so it is dropped here too.
        trayWarningSeen(db);
        return false;
    }
    state.op.message(leftRowsWritten(result, untrayed), Buttons::Ok);
    trayWarningSeen(db);
    return true;
}

}  // namespace varnel
