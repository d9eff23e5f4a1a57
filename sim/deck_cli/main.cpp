// varnel-deck: a sheet deck for the simulated readers from a form and the answers of each
// sheet, with the data-file lines the program must write for it.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "formdef/form_reader.h"
#include "sim/answer_sheets.h"
#include "text/folder.h"
#include "text/textfile.h"

using namespace varnel;
using namespace varnel::sim;

namespace {

const char kUsage[] =
    "usage: varnel-deck FORM.fmt ANSWERS [--deck FILE] [--expect FILE] [--two-sided]\n"
    "                   [--mark-level N] [--separator TEXT]\n";

int fail(const QString& why) {
    std::fprintf(stderr, "varnel-deck: %s\n", why.toUtf8().constData());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Must exist before arguments() is called, which hands over the command line as QStrings with
    // the program's own name first.
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    QStringList files;
    QString deckPath, expectPath;
    BatchOptions options;
    for (qsizetype k = 0; k < args.size(); ++k) {
        const QString& a = args[k];
        const bool takesValue =
            a == u"--deck" || a == u"--expect" || a == u"--mark-level" || a == u"--separator";
        // Checked once for the four options that take a value, so that each args[++k] below stays
        // inside the list. The value is taken as it stands, even if it begins with "--".
        if (takesValue && k + 1 >= args.size()) return fail(a + QStringLiteral(" needs a value"));
        if (a == u"--deck") {
            deckPath = args[++k];
        } else if (a == u"--expect") {
            expectPath = args[++k];
        } else if (a == u"--separator") {
            options.separator = args[++k];
        } else if (a == u"--mark-level") {
            bool ok = false;
            options.generator.markLevel = args[++k].toInt(&ok);
            if (!ok) return fail(QStringLiteral("--mark-level needs a level 1 to 15"));
        } else if (a == u"--two-sided") {
            options.generator.doubleSidedPaper = true;
        } else if (a.startsWith(u"--")) {
            std::fputs(kUsage, stderr);
            return fail(QStringLiteral("unknown option ") + a);
        } else {
            files << a;
        }
    }
    // A wrong number of files exits with 2, other failures with 1, so a script can tell them
    // apart.
    if (files.size() != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    // The form is found whatever its case, as the program finds it.
    const QFileInfo formInfo(files[0]);
    // The path as typed wins if it exists; folderEntry is asked only when it does not.
    const QString formPath =
        formInfo.exists() ? files[0] : folderEntry(formInfo.path(), formInfo.fileName());
    const std::optional<FormDefinition> form = readFormDefinition(formPath);
    if (!form) return fail(QStringLiteral("cannot read the form ") + files[0]);

    QFile answersFile(files[1]);
    if (!answersFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the answers ") + files[1]);
    const AnswerParse parsed = parseAnswerSheets(QString::fromUtf8(answersFile.readAll()));
    if (!parsed.batch) return fail(files[1] + QStringLiteral(": ") + parsed.error);

    const GeneratedBatch batch = generateBatch(*form, *parsed.batch, options);
    if (!batch.ok()) return fail(files[1] + QStringLiteral(": ") + batch.error);

    // Both files are optional, and neither is touched before the whole batch has been generated.
    // The deck is written first, so it remains if the expected lines can't be written.
    if (!deckPath.isEmpty() && !writeDeckFile(deckPath, batch.deck))
        return fail(QStringLiteral("cannot write the deck ") + deckPath);
    if (!expectPath.isEmpty() && !writeTextLines(expectPath, batch.dataLines))
        return fail(QStringLiteral("cannot write ") + expectPath);
    // The lines go to standard output even when --expect has saved them, but only after the
    // requested files were written; after a failure standard output stays empty.
    for (const QString& line : batch.dataLines) std::printf("%s\n", line.toUtf8().constData());
    // Output is buffered, so a full disk or a closed pipe may show only at this flush; the exit
    // code must not claim success then.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
