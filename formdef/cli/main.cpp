// varnel-form FILE.fmt: prints a form definition as the batch start reads it, as JSON.

#include <QFileInfo>
#include <QString>
#include <cstdio>

#include "formdef/form_json.h"
#include "formdef/form_reader.h"
#include "formdef/form_warnings.h"
#include "text/folder.h"
#include "text/program_usage.h"

using namespace varnel;

int main(int argc, char** argv) {
    const ProgramUsage program{
        QStringLiteral("varnel-form"),
        QStringLiteral("Kullanım: varnel-form DOSYA.fmt\n"
                       "Form tanımını okuma işinin başında okunduğu gibi okur, okuyucuların\n"
                       "alamayacağı şeyleri uyarı olarak bulur ve hepsini JSON olarak yazar.\n")};
    if (const auto status = answerHelpOrVersion(program, argc, argv)) return *status;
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
    const QByteArray json = formDefinitionJson(*form, formWarnings(*form));
    std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
