/*
 * Holds the list of starting forms and turns a chosen entry into a document. The list is built on
 * the first call and lives until the program ends, so references to it stay valid.
 */
#include "dizgen/templates.h"

#include <QFile>

namespace varnel::dizgen {

const std::vector<FormTemplate>& formTemplates() {
    static const std::vector<FormTemplate> list{
        {QStringLiteral(":/templates/sinav40.fmt"),
         QStringLiteral("40 soruluk sınav (A–E): öğrenci numarası, kitapçık, ad soyad")},
        {QStringLiteral(":/templates/sinav100.fmt"),
         QStringLiteral("100 soruluk sınav (A–E): öğrenci numarası, kitapçık, ad soyad")},
        {QStringLiteral(":/templates/anket5.fmt"),
         QStringLiteral("Anket: 40 madde, beşli ölçek (1–5), cinsiyet, yaş")},
        {QString(), QStringLiteral("Boş form (63 okuma satırı, 48 pozisyon)")},
    };
    return list;
}

FormDocument templateDocument(const FormTemplate& t) {
    if (t.resource.isEmpty()) return FormDocument::fromBytes("63=48=5=D=*= =\r\n");
    QFile file(t.resource);
    // A resource that cannot be opened gives the empty form, so the caller gets a document either
    // way.
    if (!file.open(QIODevice::ReadOnly)) return FormDocument::fromBytes("63=48=5=D=*= =\r\n");
    return FormDocument::fromBytes(file.readAll());
}

}  // namespace varnel::dizgen
