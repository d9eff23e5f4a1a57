/*
 * Turns a two-character reader code into its text, and the text into the question the operator is
 * asked. Both steps search the one table, and a code that is neither "00" nor listed still raises
 * a question, with a general text.
 */
#include "nanhao/nanhao_error.h"

namespace varnel {
namespace {

struct ErrorRow {
    const char16_t* code;
    const char16_t* text;
    bool trayEmpty = false;  // the input tray is empty
};

constexpr ErrorRow kNanhaoErrors[] = {
    {u"01", u"Format hatası"},
    {u"02", u"Veri aşımı hatası (ilk kafa)"},
    {u"03", u"Çift kağıt hatası"},
    {u"04", u"Biçem işaret hatası"},
    {u"05", u"Nokta ve çizgi tespit hatası"},
    {u"06", u"Komut parametre hatası"},
    {u"07", u"Kağıt sıkışması veya okuma çizgisi hatası"},
    {u"08", u"Çevrimdışı"},
    {u"09", u"Okuma çizgisi hatası"},
    {u"10", u"Bilinmeyen hata"},
    {u"11", u"A ve B uymama hatası"},
    {u"12", u"Veri aşımı hatası(ikinci kafa)"},
    {u"13", u"Biçem işaret hatası(ikinci kafa)"},
    {u"14", u"Bilinmeyen hata"},
    {u"15", u"Nokta ve çizgi tespit hatası (ikinci kafa)"},
    {u"16", u"Tepsi boş", true},
    {u"17", u"Kağıt sıkışması veya okuma çizgisi hatası (ikinci kafa)"},
    {u"18", u"İletişim hatası"},
    {u"19", u"Okuma çizgisi hatası (ikinci kafa)"},
};

const QString kNoError = QStringLiteral("00");

// Null stands for "00" as well as for an unlisted code, so nanhaoCodeText() tests for "00" first.
const ErrorRow* findRow(const QString& code) {
    for (const ErrorRow& row : kNanhaoErrors)
        if (code == QStringView(row.code)) return &row;
    return nullptr;
}

}  // namespace

QString nanhaoCodeText(const QString& code) {
    if (code == kNoError) return {};
    if (const ErrorRow* row = findRow(code)) return QString::fromUtf16(row->text);
    return QStringLiteral("Tanımsız Hata");
}

ReaderCondition Nanhao_Error_Text(QString& code) {
    const QString text = nanhaoCodeText(code);
    // Looked up before `code` is overwritten below; a later search would look for "00" and lose
    // the tray flag of "16".
    const ErrorRow* row = findRow(code);
    code = kNoError;
    if (text.isEmpty()) return {};
    ReaderCondition condition =
        ReaderCondition::asked(text + QStringLiteral("\rDevam edilecek mi?"));
    // An unlisted code gets this far with a text but no row, hence the null test.
    condition.trayEmpty = row && row->trayEmpty;
    condition.title = QString();
    return condition;
}

}  // namespace varnel
