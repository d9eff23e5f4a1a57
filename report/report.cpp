/*
 * Runs one report from the options to the finished files. makeReport checks the paths, reads the
 * form, data and key, and scores the sheets while another thread reads the class list; then it
 * matches the list, ranks the students and lays out tables that the outputs share. The page, the
 * CSV files and the slips are built in memory, while a second thread writes the workbook to a
 * temporary file. write() puts them in place at the end, and the summary lines go back to the
 * caller. Problems found on the way are thrown as ReportError.
 */
#include "report/report.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cstdio>
#include <future>
#include <memory>
#include <vector>

#include "formdef/form_reader.h"
#include "report/analysis.h"
#include "report/class_list.h"
#include "report/html_report.h"
#include "report/input_text.h"
#include "report/items_csv.h"
#include "report/output_paths.h"
#include "report/ranking.h"
#include "report/report_error.h"
#include "report/roster.h"
#include "report/scores_csv.h"
#include "report/scoring_plan.h"
#include "report/slips_pdf.h"
#include "report/workbook.h"
#include "settings/settings_file.h"

namespace varnel::report {

namespace {

// Numbers follow the position in the list, starting at 1, so the list must still hold its lines in
// file order.
std::vector<NumberedLine> numbered(const QStringList& lines) {
    std::vector<NumberedLine> out;
    out.reserve(static_cast<std::size_t>(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i) out.push_back({static_cast<int>(i + 1), lines[i]});
    return out;
}

// The checks go from the file to its content, so the message names the first thing that is wrong.
// A form returned from here has at least one window and did not exceed the reader's limit.
FormDefinition formOf(const QString& path) {
    requireFile(path, QStringLiteral("Form dosyası"));
    const std::optional<FormDefinition> form = readFormDefinition(path);
    if (!form) throw ReportError{QStringLiteral("Form dosyası okunamadı: %1").arg(path)};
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
    // An explicit --separator wins even when it is empty, which then means no separator.
    if (o.separator) return *o.separator;
    if (o.settings.isEmpty()) return {};
    const QStringList lines = programFileLines(o.settings, QStringLiteral("Ayar dosyası"));
    const Settings settings = readSettingsLines(lines);
    // The settings may hold a separator text that is switched off; the text counts only when the
    // switch is on.
    return settings.separatorOn() ? settings.separatorText : QString();
}

// Every output is written in full before any takes its name, so one that cannot be written
// leaves none of the others behind either.
struct Output {
    // `what` is the Turkish name of the output, used in the message when it cannot be written.
    QString path, what;
    QByteArray bytes;
};

ReportError notWritten(const QString& what, const QString& path) {
    return ReportError{QStringLiteral("%1 yazılamadı: %2").arg(what, path)};
}

// The workbook, written by libxlsxwriter to a file of its own beside its place.
struct Workbook {
    QString path;
    // Removes the temporary file when destroyed, unless write() has moved it into place and
    // switched that off.
    std::unique_ptr<QTemporaryFile> file;
    // The result of writeWorkbook. get() may be called once, and leaves the future no longer
    // valid.
    std::future<bool> written;
};

// Works in stages: fill the temporary files, wait for the workbook, commit the files, rename the
// workbook. `book` is null when no workbook was asked for.
void write(const std::vector<Output>& outputs, Workbook* book) {
    // A QSaveFile that is destroyed without commit() drops its temporary file and leaves the
    // target as it was, so a throw before the commits changes no output.
    std::vector<std::unique_ptr<QSaveFile>> files;
    for (const Output& o : outputs) {
        auto file = std::make_unique<QSaveFile>(o.path);
        // A short write counts as a failure too, for instance on a full disk.
        if (!file->open(QIODevice::WriteOnly) || file->write(o.bytes) != o.bytes.size())
            throw notWritten(o.what, o.path);
        files.push_back(std::move(file));
    }
    if (book) {
        // Blocks until the workbook's thread is done. This has to come before the first commit, so
        // that a failed workbook stops the others from taking their names.
        if (!book->written.get()) throw notWritten(QStringLiteral("Çalışma kitabı"), book->path);
        // libxlsxwriter writes 0600 files; the workbook is the user's like the others.
        book->file->setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                   QFile::ReadOther);
    }
    // files[i] belongs to outputs[i], as both were filled in the same order.
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!files[i]->commit()) throw notWritten(outputs[i].what, outputs[i].path);
    if (book) {
        const QByteArray from = QFile::encodeName(book->file->fileName());
        const QByteArray to = QFile::encodeName(book->path);
        // std::rename is used because QFile::rename refuses to replace an existing file, and a
        // report may be made again under the same name.
        if (std::rename(from.constData(), to.constData()) != 0)
            throw notWritten(QStringLiteral("Çalışma kitabı"), book->path);
        // Comes after the rename, so that a failed one still has its temporary file removed.
        book->file->setAutoRemove(false);
    }
}

// Window numbers start at 1 and 0 stands for no such field. The empty caption that results tells
// the tables to leave the column out.
QString captionOf(const FormDefinition& form, int window) {
    return window > 0 ? form.window(window).FieldName.trimmed() : QString();
}

}  // namespace

ReportOutcome makeReport(const ReportOptions& o) {
    // Runs before any file is read. Options that were not given pass an empty path, which the
    // check skips.
    refuseOverlappingPaths({{QStringLiteral("--form"), o.form},
                            {QStringLiteral("--data"), o.data},
                            {QStringLiteral("--key"), o.key},
                            {QStringLiteral("--settings"), o.settings},
                            {QStringLiteral("--roster"), o.roster}},
                           {{QStringLiteral("--out"), o.out},
                            {QStringLiteral("--csv"), o.csv},
                            {QStringLiteral("--items-csv"), o.itemsCsv},
                            {QStringLiteral("--xlsx"), o.xlsx},
                            {QStringLiteral("--slips"), o.slips}});
    const FormDefinition form = formOf(o.form);
    const ScoringPlan plan = scoringPlan(form, o);
    const QString separator = separatorOf(o);
    const LineLayout layout = lineLayout(form, separator);

    const QStringList dataLines = programFileLines(o.data, QStringLiteral("Veri dosyası"));
    if (dataLines.isEmpty())
        throw ReportError{QStringLiteral("Veri dosyasında kağıt yok: %1").arg(o.data)};
    const QStringList keyLines = programFileLines(o.key, QStringLiteral("Cevap anahtarı dosyası"));
    if (keyLines.isEmpty())
        throw ReportError{QStringLiteral("Cevap anahtarı dosyası boş: %1").arg(o.key)};
    // Without a booklet field nothing could say which key line a sheet belongs to, so more than
    // one line is refused.
    if (plan.bookletWindow == 0 && keyLines.size() > 1)
        throw ReportError{QStringLiteral("Cevap anahtarı dosyasında %1 satır var: %2. Tek anahtar "
                                         "tek satırdır; kitapçık anahtarları için --booklet ALAN "
                                         "verin.")
                              .arg(keyLines.size())
                              .arg(o.key)};
    // The class list is read beside the scoring.
    std::future<std::optional<Roster>> rosterRead = std::async(std::launch::async, [&o] {
        return o.roster.isEmpty() ? std::nullopt : std::optional<Roster>(readRoster(o.roster));
    });

    Analysis analysis = analyze(form, layout, plan, numbered(keyLines), QFileInfo(o.key).fileName(),
                                numbered(dataLines), QFileInfo(o.data).fileName());
    std::optional<Roster> roster = rosterRead.get();
    // What is needed from the list is noted here, because matchRoster takes it over by move below.
    const bool listed = roster.has_value();
    bool listHasClasses = false;
    if (roster)
        for (const RosterEntry& e : roster->entries) listHasClasses |= !e.klass.isEmpty();
    const ClassList list = matchRoster(analysis, std::move(roster));
    // Class ranks are grouped by the student's class, so this follows the matching and comes
    // before studentOrder, which reads the ranks.
    rankStudents(analysis);

    ReportContext context;
    // The context and the tables point at locals of this function, so neither may outlive the
    // call.
    context.form = &form;
    context.formFile = o.form;
    context.dataFile = o.data;
    context.keyFile = o.key;
    context.rosterFile = o.roster;
    for (int w : plan.scoredWindows) context.scoredFields << form.window(w).FieldName.trimmed();
    context.idCaption = captionOf(form, plan.idWindow);
    context.nameCaption = captionOf(form, plan.nameWindow);
    // Without a name field on the form, a class list still gets a name column under this heading.
    if (context.nameCaption.isEmpty() && listed) context.nameCaption = QStringLiteral("Adı Soyadı");
    // Shown when there is a booklet field and the keys really differ by booklet: several groups,
    // or a single one with a booklet letter. At least one group must exist here.
    context.bookletCaption = plan.bookletWindow > 0 && (analysis.groups.size() > 1 ||
                                                        !analysis.groups.front().booklet.isEmpty())
                                 ? captionOf(form, plan.bookletWindow)
                                 : QString();
    // A class field on the form gives its own caption; the general heading is for classes known
    // just from the list.
    context.classCaption = plan.classWindow > 0 ? captionOf(form, plan.classWindow)
                           : listHasClasses     ? QStringLiteral("Sınıf")
                                                : QString();
    context.separator = separator;
    context.discrimination = o.discrimination;
    context.byClass = o.byClass;
    context.csvFile = o.csv;
    context.xlsxFile = o.xlsx;

    // Must be complete before the workbook's thread starts and stay unchanged afterwards, since
    // that thread and this one read it at the same time.
    ReportTables tables;
    tables.analysis = &analysis;
    tables.list = &list;
    tables.students = studentColumns(analysis, context, list);
    tables.order = studentOrder(analysis, o.byClass);
    tables.items = itemColumns(analysis, form);
    tables.classColumns = classColumns(analysis, listed);
    tables.classes = classFigures(analysis, list);
    tables.whole = wholeBatch(analysis, list);

    // The workbook takes longest; it is written beside the rest.
    std::unique_ptr<Workbook> book;
    if (!o.xlsx.isEmpty()) {
        book = std::make_unique<Workbook>();
        book->path = o.xlsx;
        // Placed next to the target, so that the later rename stays within one file system.
        book->file = std::make_unique<QTemporaryFile>(o.xlsx + QStringLiteral(".XXXXXX"));
        if (!book->file->open()) throw notWritten(QStringLiteral("Çalışma kitabı"), o.xlsx);
        // open() created the file and settled its name; libxlsxwriter then opens it by that name.
        book->file->close();
        book->written = std::async(std::launch::async, [&tables, name = book->file->fileName()] {
            return writeWorkbook(name, tables);
        });
    }
    // Waits for the workbook's thread on every way out, an exception's too.
    struct Joiner {
        // Declared after the tables and the workbook, so it is destroyed before them and the
        // thread never reads tables that are gone. Once get() has been called, valid() is false
        // and there is nothing to wait for.
        Workbook* book;
        ~Joiner() {
            if (book && book->written.valid()) book->written.wait();
        }
    } joiner{book.get()};

    const int sheets = static_cast<int>(analysis.students.size());
    // The number of questions is taken from the first group, so the summary speaks for the first
    // key.
    ReportOutcome done{sheets, analysis.groups.front().scoredCount, {}};
    done.lines
        << QStringLiteral("%1 kağıt, %2 soru: %3").arg(sheets).arg(done.questions).arg(o.out);
    std::vector<Output> outputs{{o.out, QStringLiteral("Rapor"), htmlReport(tables, context)}};
    if (!o.csv.isEmpty()) {
        outputs.push_back({o.csv, QStringLiteral("CSV dosyası"),
                           scoresCsv(analysis, tables.students, tables.order)});
        done.lines << QStringLiteral("%1 öğrenci satırı: %2").arg(sheets).arg(o.csv);
    }
    if (!o.itemsCsv.isEmpty()) {
        outputs.push_back(
            {o.itemsCsv, QStringLiteral("Soru CSV dosyası"), itemsCsv(analysis, tables.items)});
        // Counts a row for each question in each group: 2 booklets with 40 questions make 80.
        done.lines << QStringLiteral("%1 soru satırı: %2")
                          .arg(analysis.groups.size() * analysis.questions.size())
                          .arg(o.itemsCsv);
    }
    if (!o.slips.isEmpty()) {
        QByteArray pdf;
        // The PDF goes to memory first, so that it reaches its file in write() along with the
        // others.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        if (!writeSlips(&buffer, tables, context))
            throw notWritten(QStringLiteral("Sonuç belgeleri"), o.slips);
        outputs.push_back({o.slips, QStringLiteral("Sonuç belgeleri"), pdf});
        done.lines << QStringLiteral("%1 sonuç belgesi: %2").arg(sheets).arg(o.slips);
    }
    // The lines in `done` already speak of written files, which holds because a failure here
    // throws and they are not returned.
    write(outputs, book.get());
    if (book) done.lines << QStringLiteral("Çalışma kitabı: %1").arg(o.xlsx);

    // Past this limit the page leaves the student table out, so the user is told which files hold
    // the rows, or which options would write them.
    if (sheets > kPageStudents) {
        QStringList files;
        for (const QString& f : {o.csv, o.xlsx})
            if (!f.isEmpty()) files << QFileInfo(f).fileName();
        done.lines << QStringLiteral("Öğrenci tablosu %1 satır: sayfada gösterilmedi; %2.")
                          .arg(QString::number(sheets),
                               files.isEmpty() ? QStringLiteral("--csv ya da --xlsx ile yazdırın")
                                               : QStringLiteral("öğrenci satırları %1 dosyasında")
                                                     .arg(files.join(QStringLiteral(" ve "))));
    }
    int skipped = 0, assumed = 0;
    // Each note adds to exactly one of the two counters: the conditional picks the variable and ++
    // applies to it.
    for (const BookletNote& n : analysis.bookletNotes) (n.skipped ? skipped : assumed)++;
    if (assumed > 0)
        done.lines << QStringLiteral(
                          "%1 kağıdın kitapçığı okunamadı, %2 kitapçığından puanlandı "
                          "(raporda listelendi).")
                          .arg(assumed)
                          .arg(plan.bookletDefault);
    if (skipped > 0)
        done.lines << QStringLiteral(
                          "%1 kağıdın kitapçığı okunamadı, puanlanmadı (raporda "
                          "listelendi).")
                          .arg(skipped);
    // Printed whenever a class list was used, even when both counts are 0.
    if (list.roster)
        done.lines << QStringLiteral(
                          "Sınıf listesi: %1 öğrencinin kağıdı yok, %2 kağıdın "
                          "numarası listede yok.")
                          .arg(list.missing.size())
                          .arg(list.notOnList.size());
    return done;
}

}  // namespace varnel::report
