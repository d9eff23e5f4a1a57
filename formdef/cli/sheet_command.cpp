/*
 * Reads the command line, finds the form, lays out its sheet and writes the PDF and, if asked, the
 * layout JSON. Both outputs are built in memory before the first write, so a bad form, a sheet
 * that does not fit or unusable texts end the run with the disk untouched. Errors in the call go
 * through refuseCall(), later ones through fail().
 */
#include "formdef/cli/sheet_command.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>

#include "formdef/form_reader.h"
#include "sheet/sheet_code.h"
#include "sheet/sheet_geometry.h"
#include "sheet/sheet_json.h"
#include "sheet/sheet_pdf.h"
#include "text/folder.h"

namespace varnel {
namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "varnel-form: %s\n", qPrintable(message));
    return 1;
}

struct Request {
    QString form, pdf, layout;
    sheet::Paper paper = sheet::Paper::A4;
    QString title, exam;
    bool blankCheck = false;
};

// Compares absolute paths because the output files need not exist yet; a canonical path would be
// empty for them.
bool samePath(const QString& a, const QString& b) {
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// QSaveFile writes to a temporary file and replaces the target only at commit(), so a failed write
// leaves an existing file as it was.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

int sheetCommand(const ProgramUsage& program, int argc, char** argv) {
    const auto usage = [&program](const QString& why) { return refuseCall(program, why); };
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    Request r;
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Moves i onto the option's value, so the loop does not see that word again. The word is
        // taken as it stands, even when it starts with "--".
        auto value = [&](QString& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        if (a == u"--sheet") continue;
        if (a == u"--blank-check") {
            r.blankCheck = true;
        } else if (a == u"--page") {
            QString page;
            if (!value(page)) return usage(QStringLiteral("--page bir kağıt boyu ister."));
            if (page.compare(u"a4", Qt::CaseInsensitive) == 0)
                r.paper = sheet::Paper::A4;
            else if (page.compare(u"letter", Qt::CaseInsensitive) == 0)
                r.paper = sheet::Paper::Letter;
            else
                return usage(QStringLiteral("Kağıt boyu a4 ya da letter olur: ") + page);
        } else if (a == u"--title") {
            if (!value(r.title)) return usage(QStringLiteral("--title bir başlık ister."));
        } else if (a == u"--exam") {
            if (!value(r.exam)) return usage(QStringLiteral("--exam bir sınav adı ister."));
        } else if (a == u"--layout") {
            if (!value(r.layout)) return usage(QStringLiteral("--layout bir dosya adı ister."));
        } else if (a.startsWith(u"--")) {
            return usage(QStringLiteral("Bilinmeyen seçenek: ") + a);
        } else {
            // A word with a single dash also lands here, as a file name.
            files << a;
        }
    }
    if (files.size() != 2) return usage(QStringLiteral("Bir form ve bir PDF dosyası gerekir."));
    const QFileInfo info(files[0]);
    r.form = info.exists() ? files[0] : folderEntry(info.path(), info.fileName());
    r.pdf = files[1];
    // Must come before any write: a PDF or layout given the form's own path would replace the
    // form.
    if (samePath(r.pdf, r.form) ||
        (!r.layout.isEmpty() && (samePath(r.layout, r.form) || samePath(r.layout, r.pdf))))
        return fail(QStringLiteral("Form, PDF ve yerleşim dosyası ayrı dosyalar olmalıdır."));

    QFile formFile(r.form);
    if (!formFile.open(QIODevice::ReadOnly)) return fail(files[0] + QStringLiteral(" okunamadı."));
    // The raw bytes are kept for the checksum printed with the sheet's texts; the definition
    // itself is read separately by path.
    const QByteArray bytes = formFile.readAll();
    formFile.close();
    const std::optional<FormDefinition> form = readFormDefinition(r.form);
    if (!form) return fail(files[0] + QStringLiteral(" okunamadı."));

    const sheet::SheetLayout layout = sheet::layoutSheet(*form, {r.paper, std::nullopt});
    if (!layout.sheet) return fail(layout.error);

    // The type needs a GUI application; no display is needed for a PDF.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable has to be set before the application object is built, since the plugin
    // is chosen then. A count of 1 keeps the command's own options from Qt, and the variable must
    // outlive app, which holds a reference to it.
    int appArgc = 1;
    QGuiApplication app(appArgc, argv);

    const sheet::SheetTexts texts{r.title, r.exam, QFileInfo(r.form).completeBaseName(),
                                  sheet::formChecksum(bytes)};
    if (const QString problem = sheet::checkSheetTexts(texts); !problem.isEmpty())
        return fail(problem);
    const QByteArray pdf =
        sheet::sheetPdf(*layout.sheet, texts, r.blankCheck, sheet::sourceDateEpoch());
    const QByteArray json =
        r.layout.isEmpty() ? QByteArray() : sheet::sheetLayoutJson(*layout.sheet, texts);
    if (!writeFile(r.pdf, pdf)) return fail(r.pdf + QStringLiteral(" yazılamadı."));
    if (!r.layout.isEmpty() && !writeFile(r.layout, json)) {
        // Without its layout the PDF is taken away again, so a failed run does not leave one of
        // the pair.
        QFile::remove(r.pdf);
        return fail(r.layout + QStringLiteral(" yazılamadı."));
    }
    std::size_t bubbles = 0;
    for (const sheet::SheetSide& s : layout.sheet->sides) bubbles += s.bubbles.size();
    // The blank check counts as one page more: two sides with it give 3.
    const int pages = static_cast<int>(layout.sheet->sides.size()) + (r.blankCheck ? 1 : 0);
    std::printf("%d sayfa, %d yuvarlak: %s\n", pages, static_cast<int>(bubbles), qPrintable(r.pdf));
    return 0;
}

}  // namespace varnel
