/*
 * Produces the report from the options in one pass: the form gives the scoring plan and, with the
 * separator, the line layout; data and key lines are then analysed against these, and the results
 * are rendered to bytes and written. The helpers throw ReportError at the first problem they find,
 * so a later step can count on what the earlier ones checked. Output files are touched after all
 * rendering is done.
 */
#include "report/report.h"

#include <QFileInfo>
#include <QSaveFile>
#include <memory>
#include <vector>

#include "formdef/form_reader.h"
#include "report/analysis.h"
#include "report/html_report.h"
#include "report/report_error.h"
#include "report/scores_csv.h"
#include "report/scoring_plan.h"
#include "settings/settings_file.h"
#include "text/textfile.h"

namespace varnel::report {

namespace {

void requireFile(const QString& path, const QString& what) {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        throw ReportError{QStringLiteral("%1 bulunamadı: %2").arg(what, path)};
}

// Only the end is trimmed: an empty line between others stays, so positions in the list still
// match the lines of the file.
QStringList linesOf(const QString& path, const QString& what) {
    requireFile(path, what);
    std::optional<QStringList> lines = readTextLines(path);
    if (!lines) throw ReportError{QStringLiteral("%1 okunamadı: %2").arg(what, path)};
    // An editor's empty lines at the end are no sheets; the export writes none.
    while (!lines->isEmpty() && lines->last().isEmpty()) lines->removeLast();
    return *lines;
}

// Line numbers count from 1, as an editor shows them.
std::vector<NumberedLine> numbered(const QStringList& lines) {
    std::vector<NumberedLine> out;
    out.reserve(static_cast<std::size_t>(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) out.push_back({static_cast<int>(i + 1), lines[i]});
    return out;
}

FormDefinition formOf(const QString& path) {
    requireFile(path, QStringLiteral("Form dosyası"));
    const std::optional<FormDefinition> form = readFormDefinition(path);
    if (!form) throw ReportError{QStringLiteral("Form dosyası okunamadı: %1").arg(path)};
    // Zero windows would give a layout of length 0, which no line with text could match.
    if (form->WindowCount == 0)
        throw ReportError{QStringLiteral("Form dosyasında pencere yok: %1").arg(path)};
    if (form->tooManyWindows)
        throw ReportError{
            QStringLiteral("Form dosyasında 500'den fazla pencere var. Bu form okunamaz: %1")
                .arg(path)};
    return *form;
}

// The separator the export put between the fields: given, or the settings' lines 24 and 25.
QString separatorOf(const ReportOptions& o) {
    // An empty text given with --separator ends the search here and means fields without a
    // separator.
    if (o.separator) return *o.separator;
    if (o.settings.isEmpty()) return {};
    // A separator of one blank survives as the last line, because linesOf drops just lines with no
    // characters.
    const QStringList lines = linesOf(o.settings, QStringLiteral("Ayar dosyası"));
    const Settings settings = readSettingsLines(lines);
    return settings.separatorOn() ? settings.separatorText : QString();
}

// Both outputs are written in full before either takes its name, so a CSV that cannot be
// written leaves no report behind either.
struct Output {
    QString path, what;
    QByteArray bytes;
};

void write(const std::vector<Output>& outputs) {
    std::vector<std::unique_ptr<QSaveFile>> files;
    const auto refuse = [](const Output& o) {
        return ReportError{QStringLiteral("%1 yazılamadı: %2").arg(o.what, o.path)};
    };
    // QSaveFile writes to a temporary file, and one destroyed before commit() leaves its target as
    // it was. A throw in this loop therefore changes no output.
    for (const Output& o : outputs) {
        auto file = std::make_unique<QSaveFile>(o.path);
        if (!file->open(QIODevice::WriteOnly) || file->write(o.bytes) != o.bytes.size())
            throw refuse(o);
        files.push_back(std::move(file));
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!files[i]->commit()) throw refuse(outputs[i]);
}

}  // namespace

ReportOutcome makeReport(const ReportOptions& o) {
    const FormDefinition form = formOf(o.form);
    const ScoringPlan plan = scoringPlan(form, o);
    const QString separator = separatorOf(o);
    const LineLayout layout = lineLayout(form, separator);

    const QStringList dataLines = linesOf(o.data, QStringLiteral("Veri dosyası"));
    if (dataLines.isEmpty())
        throw ReportError{QStringLiteral("Veri dosyasında kağıt yok: %1").arg(o.data)};
    const QStringList keyLines = linesOf(o.key, QStringLiteral("Cevap anahtarı dosyası"));
    if (keyLines.isEmpty())
        throw ReportError{QStringLiteral("Cevap anahtarı dosyası boş: %1").arg(o.key)};
    // Without a booklet window nothing on a sheet could pick one of several keys.
    if (plan.bookletWindow == 0 && keyLines.size() > 1)
        throw ReportError{QStringLiteral("Cevap anahtarı dosyasında %1 satır var: %2. Tek anahtar "
                                         "tek satırdır; kitapçık anahtarları için --booklet ALAN "
                                         "verin.")
                              .arg(keyLines.size())
                              .arg(o.key)};

    const Analysis analysis =
        analyze(form, layout, plan, numbered(keyLines), QFileInfo(o.key).fileName(),
                numbered(dataLines), QFileInfo(o.data).fileName());

    ReportContext context;
    // The context keeps a pointer to the local form, so it must not outlive this function.
    context.form = &form;
    context.formFile = o.form;
    context.dataFile = o.data;
    context.keyFile = o.key;
    for (int w : plan.scoredWindows) context.scoredFields << form.window(w).FieldName.trimmed();
    // Window 0 stands for none, and its empty caption makes scoresCsv leave the column out.
    const auto caption = [&](int w) {
        return w > 0 ? form.window(w).FieldName.trimmed() : QString();
    };
    context.idCaption = caption(plan.idWindow);
    context.nameCaption = caption(plan.nameWindow);
    context.bookletCaption = caption(plan.bookletWindow);
    context.separator = separator;

    const QByteArray html = htmlReport(analysis, context);
    // Rendered before write(), so a failure while rendering leaves both files alone.
    const QByteArray csv = o.csv.isEmpty() ? QByteArray() : scoresCsv(analysis, context);
    std::vector<Output> outputs{{o.out, QStringLiteral("Rapor"), html}};
    if (!o.csv.isEmpty()) outputs.push_back({o.csv, QStringLiteral("CSV dosyası"), csv});
    write(outputs);
    // front() needs at least one group in the analysis.
    return {static_cast<int>(analysis.students.size()), analysis.groups.front().scoredCount};
}

}  // namespace varnel::report
