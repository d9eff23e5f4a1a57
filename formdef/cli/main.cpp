// varnel-form FILE.fmt: prints a form definition as the batch start reads it, as JSON.
// varnel-form --sheet FILE.fmt OUT.pdf [...]: writes the form's printable answer sheet.

#include <QFileInfo>
#include <QHashSeed>
#include <QString>
#include <cstdio>

#include "formdef/cli/sheet_command.h"
#include "formdef/form_damage.h"
#include "formdef/form_json.h"
#include "formdef/form_reader.h"
#include "formdef/form_warnings.h"
#include "text/folder.h"
#include "text/program_usage.h"

using namespace varnel;

int main(int argc, char** argv) {
    const ProgramUsage program{
        QStringLiteral("varnel-form"),
        QStringLiteral(
            "Kullanım: varnel-form DOSYA.fmt\n"
            "          varnel-form --sheet DOSYA.fmt KAGIT.pdf [--page a4|letter]\n"
            "                      [--title BAŞLIK] [--exam SINAV] [--layout YERLESIM.json]\n"
            "                      [--blank-check]\n"
            "Form tanımını okuma işinin başında okunduğu gibi okur, okuyucuların alamayacağı\n"
            "şeyleri uyarı olarak bulur ve hepsini JSON olarak yazar; --sheet ile formun\n"
            "basılacak cevap kağıdını PDF olarak yazar.\n")};
    if (const auto status = answerHelpOrVersion(program, argc, argv)) return *status;
    // Qt's PDF writer lays out its font subsets through hashes: a fixed seed makes the same
    // sheet the same bytes.
    QHashSeed::setDeterministicGlobalSeed();
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--sheet") return sheetCommand(program, argc, argv);
    if (argc != 2) return refuseCall(program, QStringLiteral("bir form dosyası verilmeli"));
    if (argv[1][0] == '-' && argv[1][1] != '\0')
        return refuseCall(program,
                          QStringLiteral("bilinmeyen seçenek: ") + QString::fromLocal8Bit(argv[1]));
    const QString given = QString::fromLocal8Bit(argv[1]);
    // Found whatever its case, as the program finds its forms.
    const QFileInfo info(given);
    const QString path = info.exists() ? given : folderEntry(info.path(), info.fileName());
    const std::optional<FormDefinition> form = readFormDefinition(path);
    if (!form) {
        std::fprintf(stderr, "varnel-form: %s okunamadı.\n", argv[1]);
        return 1;
    }
    std::vector<FormWarning> warnings = formWarnings(*form);
    for (const QString& reason : formFileDamage(path, *form))
        warnings.push_back({FormWarning::Kind::Damaged, 0, reason});
    const QByteArray json = formDefinitionJson(*form, warnings);
    std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
