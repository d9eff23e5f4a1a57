// varnel-form FILE.fmt: prints a form definition as the batch start reads it, as JSON.

#include <QFileInfo>
#include <QString>
#include <cstdio>

#include "formdef/form_damage.h"
#include "formdef/form_json.h"
#include "formdef/form_reader.h"
#include "formdef/form_warnings.h"
#include "text/folder.h"

using namespace varnel;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Kullanım: varnel-form DOSYA.fmt\n", stderr);
        return 1;
    }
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
