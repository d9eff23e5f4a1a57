/*
 * Ties a stored sheet to the results center: the hook builds the sheet's data-file line and hands
 * it to the outbox through the caller's transaction.
 */
#include "batch/center_sheet.h"

#include <QFileInfo>

#include "batch/export_line.h"
#include "batch/program_state.h"
#include "text/cp1254.h"

namespace varnel {

QString batchFormName(const ProgramState& state) {
    return QFileInfo(state.batch.FmtFile).completeBaseName();
}

SheetHook centerOutboxHook(ProgramState& state) {
    if (!state.center) return {};
    // Holds state by reference, so state must outlive the hook.
    return [&state](SheetTransaction& transaction, const QStringList& texts, qint64 sira) {
        if (!state.center) return true;  // the center was given up since
        const FormDefinition& form = state.batch.form;
        center::StationSheet sheet;
        sheet.formName = batchFormName(state);
        sheet.sira = sira;
        // KeyWindow counts from 1 and texts from 0: window 3 is the text at index 2, and a missing
        // text gives an empty key.
        if (form.KeyWindow >= 1) sheet.key = texts.value(form.KeyWindow - 1);
        const bool separated =
            state.settings.separatorOn() && !state.settings.separatorText.isEmpty();
        const std::string separator =
            separated ? toCp1254(state.settings.separatorText).toStdString() : std::string();
        // exportLine also fills the widths, so they match the bytes of this very line, blanks
        // included.
        const std::string line =
            exportLine(texts, state.results.fieldSizes(), separator, &sheet.widths);
        sheet.line = QByteArray(line.data(), static_cast<qsizetype>(line.size()));
        QString error;
        return state.center->addToOutbox(
            transaction.db(), [&](const char* sql) { return transaction.statement(sql); }, sheet,
            error);
    };
}

}  // namespace varnel
