// varnel-deck [--iki-yuzlu] FORM.fmt CEVAPLAR.txt DESTE.txt [VERI.txt]: lays the answers of
// each sheet on a form and writes the deck for a simulated reader, and optionally the
// data-file lines the program must make of it.
// varnel-deck --pages DIR --form FORM.fmt [...] DESTE.txt: the deck's sheets as scanned pages.

#include <QFileInfo>
#include <QHashSeed>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "formdef/form_reader.h"
#include "sim/answer_sheets.h"
#include "sim/cli/page_command.h"
#include "text/folder.h"
#include "text/program_usage.h"
#include "text/textfile.h"

using namespace varnel;

namespace {

// Returns the exit status, so that main can report and leave in one statement.
int fail(const QString& message) {
    std::fprintf(stderr, "varnel-deck: %s\n", qPrintable(message));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const ProgramUsage program{
        QStringLiteral("varnel-deck"),
        QStringLiteral(
            "Kullanım: varnel-deck [--iki-yuzlu] FORM.fmt CEVAPLAR.txt DESTE.txt [VERI.txt]\n"
            "          varnel-deck --pages KLASOR --form FORM.fmt [--dpi 200]\n"
            "                      [--distort clean|scanner|bilevel|phone] [--seed N]\n"
            "                      [--page a4|letter] [--exam SINAV] [--iki-yuzlu] DESTE.txt\n"
            "Her kağıdın cevaplarını formun üzerine işaretler ve benzetilmiş okuyucuların\n"
            "destesini yazar; VERI.txt verilirse programın bu kağıtlardan yapması gereken\n"
            "veri dosyası satırlarını da. --iki-yuzlu arka yüzün pencerelerini de okur.\n"
            "--pages ile destenin kağıtlarını taranmış sayfalar olarak KLASOR'e yazar.\n")};
    // Comes before the arguments are looked at; an empty status means that the call asked for
    // neither and goes on.
    if (const auto status = answerHelpOrVersion(program, argc, argv)) return *status;
    // The same deck gives the same page files: nothing may hang on a hash's random seed.
    QHashSeed::setDeterministicGlobalSeed();
    // "--pages" is searched for in every place, because that mode reads its command line by other
    // rules, and the checks below would refuse its options.
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--pages") return pageCommand(program, argc, argv);
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    sim::GeneratorOptions options;
    // The option counts only as the first argument; further on, the loop below refuses it as
    // unknown. It is removed so that args holds nothing but files, with the form at 0.
    if (!args.isEmpty() && args.first() == u"--iki-yuzlu") {
        options.doubleSidedPaper = true;
        args.removeFirst();
    }
    // A lone "-" passes as a file name, since only longer words that start with a dash are taken
    // for options.
    for (const QString& arg : args)
        if (arg.startsWith(u'-') && arg.size() > 1)
            return refuseCall(program, QStringLiteral("bilinmeyen seçenek: ") + arg);
    if (args.size() != 3 && args.size() != 4)
        return refuseCall(program, QStringLiteral("üç ya da dört dosya verilmeli"));
    // A path that does not exist as typed gets a second try through folderEntry, with its folder
    // and its file name apart. The messages still show the path the user typed.
    const QFileInfo info(args[0]);
    const QString formPath = info.exists() ? args[0] : folderEntry(info.path(), info.fileName());
    const std::optional<FormDefinition> form = readFormDefinition(formPath);
    if (!form) return fail(args[0] + QStringLiteral(" okunamadı."));
    const auto lines = readTextLines(args[1]);
    if (!lines) return fail(args[1] + QStringLiteral(" okunamadı."));

    // Both inputs are read and the whole batch is generated before anything is written, so a fault
    // in the form or the answers leaves the output files untouched.
    const sim::AnswerParse answers = sim::parseAnswerSheets(*lines);
    if (!answers.batch) return fail(args[1] + QStringLiteral(", ") + answers.error);
    const sim::GeneratedBatch deck = sim::generateBatch(*form, *answers.batch, options);
    if (!deck.ok()) return fail(deck.error);
    // The deck goes first; if the data file then cannot be written, the new deck stays although
    // the exit status is 1.
    if (!sim::writeDeckFile(args[2], deck.deck))
        return fail(args[2] + QStringLiteral(" yazılamadı."));
    // The fourth file is optional, but its lines are generated in any case, so a fault in typed
    // windows is reported without it too.
    if (args.size() == 4 && !writeTextLines(args[3], deck.dataLines))
        return fail(args[3] + QStringLiteral(" yazılamadı."));
    std::printf("%d kağıt: %s\n", static_cast<int>(deck.deck.sheets.size()), qPrintable(args[2]));
    return 0;
}
