#include "batch/batch_start.h"

#include <QDir>
#include <QFileInfo>

#include "batch/batch_limits.h"
#include "batch/center_sheet.h"
#include "batch/data_file_check.h"
#include "batch/data_names.h"
#include "batch/key_checks.h"
#include "batch/left_rows.h"
#include "batch/program_state.h"
#include "batch/sheet_cycle.h"
#include "formdef/form_damage.h"
#include "formdef/form_reader.h"
#include "text/textfile.h"

namespace varnel {

namespace {

const QString kFormMissing =
    QStringLiteral("Dosya bulunamadı. Lütfen başka dosya ismi girin ya da yeni form hazırlayınız.");

[[noreturn]] void writeFailure(ProgramState& state) {
    state.op.message(QStringLiteral("Dosya yazma hatası"), Buttons::Ok);
    throw ProgramEnd{};
}

// Opens the error file when the second tray is on, and shows or hides its counter.
void settleErrorFile(ProgramState& state, LineWriter::Mode mode) {
    const bool on = state.settings.secondTray;
    if (on && !state.ErrorFile.open(state.batch.ErrorFileName, mode)) writeFailure(state);
    state.op.setVisible(Control::Label2_2, on);
    state.op.setVisible(Control::Label2_3, on);
}

// Rows a batch left in the results tables (a batch that a reader condition ended, or a
// program that ended at once) go to their own data file before the tables are rebuilt, or
// to another file the operator chooses when theirs cannot be written. False when they could
// not be written: then the batch does not start.
bool exportLeftovers(ProgramState& state) {
    ResultsDb& db = state.results;
    const qint64 rows = db.recordCount();
    if (rows <= 0) return true;
    const std::optional<BatchInfo> info = db.batchInfo();
    if (!info || info->dataFile.trimmed().isEmpty()) {
        if (state.op.message(QStringLiteral("Sonuç tablosunda veri dosyası bilinmeyen ") +
                                 QString::number(rows) + QStringLiteral(" kağıt var.") + u'\r' +
                                 QStringLiteral("Bu kağıtlar silinsin mi?"),
                             Buttons::YesNo, Icon::Error) == Answer::Yes)
            return true;
        // Kept: they may still go to a file of the operator's choice.
        return leftRowsElsewhere(state, BatchInfo{QString(), kAppendYes});
    }
    const UntrayedSheets untrayed = heldTrayWarning(db);
    const ExportResult result = db.exportRows(leftRowsOptions(state.settings, *info));
    if (!result.ok) {
        state.op.message(QStringLiteral("Önceki okumadan kalan ") + QString::number(rows) +
                             QStringLiteral(" kağıt ") + result.path +
                             QStringLiteral(" dosyasına yazılamadı.") + u'\r' + result.error,
                         Buttons::Ok, Icon::Error);
        return leftRowsElsewhere(state, *info);
    }
    state.op.message(leftRowsWritten(result, untrayed), Buttons::Ok);
    trayWarningSeen(db);
    return true;
}

bool readForm(ProgramState& state, ReaderBackend& reader) {
    // The windows as the reading hands them over, for the reader once the form is known good.
    std::vector<std::pair<QString, QString>> handedOver;
    std::optional<FormDefinition> form = readFormDefinition(
        state.batch.FmtFile, [&handedOver](int, const QString& Win, const QString& Tip) {
            handedOver.emplace_back(Win, Tip);
        });
    if (!form) {
        state.op.message(kFormMissing, Buttons::Ok);
        return false;
    }
    // A file that holds no form would give blank or garbled lines, with no word of why.
    if (const QStringList damage = formFileDamage(state.batch.FmtFile, *form); !damage.isEmpty()) {
        state.op.message(formDamageMessage(state.batch.FmtFile, damage), Buttons::Ok, Icon::Error);
        return false;
    }
    // A form the results record or the reader's tables cannot hold whole is refused rather
    // than read into a truncated record or beyond a table.
    const QStringList problems = batchLimitProblems(*form, state.settings, reader);
    if (!problems.isEmpty()) {
        state.op.message(problems.join(u'\r'), Buttons::Ok, Icon::Error);
        return false;
    }
    for (const auto& [Win, Tip] : handedOver) reader.formWindow(Win, Tip);
    state.batch.form = std::move(*form);
    state.WindowText.reserveWindows(state.batch.form.WindowCount);
    return true;
}

void settleDataFile(ProgramState& state) {
    BatchState& batch = state.batch;
    if (!QFileInfo::exists(batch.DataFile)) {
        settleErrorFile(state, LineWriter::Mode::Replace);
        batch.SheetCount = 0;
        return;
    }
    const std::optional<qint64> lines = countDataLines(batch.DataFile);
    if (!lines) writeFailure(state);
    const Answer answer = state.op.message(
        QStringLiteral("Daha önceden okutulan kağıt sayısı : ") + QString::number(*lines) + u'\r' +
            QStringLiteral("Bu kağıtlar önceden okutulan kağıtların üzerine eklensin mi?"),
        Buttons::YesNoCancel, Icon::Error);
    batch.AppendAnswer = static_cast<int>(answer);
    if (answer == Answer::Cancel) throw ProgramEnd{};
    if (answer == Answer::Yes) {
        batch.SheetCount = *lines;
        settleErrorFile(state, LineWriter::Mode::Append);
    } else {
        settleErrorFile(state, LineWriter::Mode::Replace);
        batch.SheetCount = 0;
    }
}

void askWindowValues(ProgramState& state) {
    FormDefinition& form = state.batch.form;
    for (int i = 1; i <= form.WindowCount; ++i) {
        WindowDef& w = form.window(i);
        const QChar kind = w.kind();
        if (kind != u'D' && kind != u'R') continue;
        state.op.paintWindow(i, kHighlightAsk);
        const QString typed =
            state.op.input(valuePrompt(w.FieldName, i), QString(), QString()).value_or(QString());
        (kind == u'D' ? w.FixedValue : w.CounterValue) = typed;
    }
}

// Sheets go only into a database found under its name: one deleted or replaced since the
// program start would lose them with the program. False when the operator was told so.
bool databaseInPlace(ProgramState& state) {
    const QString replaced = state.results.replacedFiles();
    if (replaced.isEmpty()) return true;
    state.op.message(replaced, Buttons::Ok, Icon::Error);
    state.refusedForFiles = true;
    return false;
}

// The exit must be able to write what the batch reads: the data file and, with the second
// tray, the error file beside it. False when the operator was told why not.
bool dataFilesWritable(ProgramState& state) {
    const BatchState& batch = state.batch;
    QStringList files{batch.DataFile};
    if (state.settings.secondTray) files << batch.ErrorFileName;
    for (const QString& file : files) {
        const QString reason = unwritableFileReason(file, state.ProgramDir);
        if (reason.isEmpty()) continue;
        state.op.message(unwritableFileMessage(file, reason, file != batch.DataFile), Buttons::Ok,
                         Icon::Error);
        state.refusedForFiles = true;
        return false;
    }
    return true;
}

// The set-up of a new batch; false when the batch does not start.
bool setUp(ProgramState& state, const QString& DosyaAdi) {
    BatchState& batch = state.batch;
    if (!state.results.usable()) {
        state.op.message(QStringLiteral("Sonuç veritabanı (okuma.mdb) kullanılamıyor.") + u'\r' +
                             state.results.lastError(),
                         Buttons::Ok, Icon::Error);
        state.refusedForFiles = true;
        return false;
    }
    if (!databaseInPlace(state)) return false;
    ReaderBackend& reader = chosenReader(state);
    batch.reader = &reader;
    if (!reader.open()) return false;
    const QString previousDataFile = batch.DataFile;
    const QString previousErrorFile = batch.ErrorFileName;
    batch.ErrorFileName = DosyaAdi + QStringLiteral(".hat");
    batch.DataFile = DosyaAdi + u'.' + state.settings.DataExtension;
    state.op.setText(Control::Label13, shortDataName(batch.DataFile));
    // A refused batch leaves the names of the batch before: the exit's export belongs to it,
    // and must not empty a file that this batch only named.
    const int previousAppendAnswer = batch.AppendAnswer;
    const auto refuse = [&] {
        batch.DataFile = previousDataFile;
        batch.ErrorFileName = previousErrorFile;
        batch.AppendAnswer = previousAppendAnswer;
        state.op.setText(Control::Label13, shortDataName(batch.DataFile));
        return false;
    };
    if (!dataFilesWritable(state)) return refuse();
    if (!readForm(state, reader)) return refuse();
    const std::optional<FormPlan> plan = reader.prepareForm();
    if (!plan) return refuse();
    // Before the data file is looked at: the rows left over may belong to it.
    if (!exportLeftovers(state)) return refuse();
    state.ErrorFile.close();
    settleDataFile(state);
    state.op.setText(Control::Label2_0, QString::number(batch.SheetCount));
    state.op.setText(Control::Label2_3, QString::number(batch.ErrorSheetCount));
    askWindowValues(state);
    if (!state.results.rebuild(batch.form, plan->FieldSizes) ||
        !state.results.setBatchInfo({batch.DataFile, batch.AppendAnswer})) {
        state.op.message(
            QStringLiteral("Sonuç tabloları oluşturulamadı.") + u'\r' + state.results.lastError(),
            Buttons::Ok, Icon::Error);
        state.ErrorFile.close();
        return refuse();
    }
    return true;
}

}  // namespace

void requestStop(ProgramState& state) {
    state.batch.StopRequested = true;
}

void readBatch(ProgramState& state, const QString& fmt_dosya, const QString& DosyaAdi) {
    BatchState& batch = state.batch;
    if (!batch.ContinueBatch) {
        batch.FmtFile = fmt_dosya;
        if (!setUp(state, DosyaAdi)) {
            batch.reader = nullptr;
            batchEnded(state);
            return;
        }
        if (state.center) state.center->newBatch(batchFormName(state), batch.form.KeyWindow >= 1);
        loadClassList(state);
        tellCenterNews(state);
    } else if (!databaseInPlace(state)) {
        batchEnded(state);
        return;
    } else if (state.center) {
        state.center->batchResumed(batchFormName(state));
    }
    if (batch.ContinueBatch && state.settings.secondTray && !state.ErrorFile.isOpen() &&
        !batch.ErrorFileName.isEmpty()) {
        // A reader condition answered No closed the error file; the continued batch's error
        // sheets still belong in it. When it cannot be opened again the operator is told and
        // the batch goes on without it: its error sheets still go to the second tray.
        if (!state.ErrorFile.open(batch.ErrorFileName, LineWriter::Mode::Append))
            state.op.message(QStringLiteral("Hata dosyası açılamadı: ") + batch.ErrorFileName +
                                 u'\r' +
                                 QStringLiteral("Okuma hata dosyası olmadan sürüyor; hatalı "
                                                "kağıtlar yine ikinci çıkış tepsisine ayrılıyor."),
                             Buttons::Ok, Icon::Error);
    }
    // Only a batch that was set up continues.
    if (!batch.reader) {
        batchEnded(state);
        return;
    }
    runSheetCycle(state);
}

void startOrContinueBatch(ProgramState& state, const QString& formName) {
    QDir::setCurrent(state.ProgramDir);
    state.refusedForFiles = false;
    batchRunning(state);
    if (continuesBatch(state)) {
        state.batch.ContinueBatch = true;
        readBatch(state, QString(), QString());
        return;
    }
    state.batch.IdlePollLimit =
        idlePollLimit(state.settings.IdlePollSetting, state.settings.baud38400);
    const QString fmt = formFilePath(state.ProgramDir, formName);
    if (fmt.isEmpty()) {
        state.op.message(kFormMissing, Buttons::Ok);
        batchEnded(state);
        return;
    }
    OpenFileRequest request;
    request.title = QStringLiteral("Dosya Aç");
    request.filters = dataFileFilters(state.settings.DataExtension);
    request.pathMustExist = true;
    const QString chosen = state.op.openFile(request);
    if (chosen.isEmpty()) {
        batchEnded(state);
        return;
    }
    readBatch(state, fmt, cutDataName(chosen));
}

}  // namespace varnel
