/*
 * Looks a reader's error code up in a fixed table and, unless it means no error, puts the text to
 * the operator as a question about going on. The lookup alone changes nothing; the asking function
 * also resets the caller's code, may relabel a button and turns the answer into a number.
 */
#include "device/nanhao_error.h"

namespace varnel {
namespace {

struct ErrorRow {
    const char16_t* code;
    const char16_t* text;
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
    {u"16", u"Tepsi boş"},
    {u"17", u"Kağıt sıkışması veya okuma çizgisi hatası (ikinci kafa)"},
    {u"18", u"İletişim hatası"},
    {u"19", u"Okuma çizgisi hatası (ikinci kafa)"},
};

const QString kNoError = QStringLiteral("00");
const QString kTrayEmpty = QStringLiteral("16");

}  // namespace

QString nanhaoErrorText(const QString& code) {
    if (code == kNoError) return {};
    // Codes must match exactly: "7" does not find "07" and ends in the fallback text below.
    for (const ErrorRow& row : kNanhaoErrors)
        if (code == QStringView(row.code)) return QString::fromUtf16(row.text);
    return QStringLiteral("Tanımsız Hata");
}

std::int16_t Nanhao_Error_Text(QString& code, Operator& op,
                               const std::function<void()>& closeOpenFiles) {
    const QString text = nanhaoErrorText(code);
    const bool trayEmpty = code == kTrayEmpty;
    // The code is reset on every path, so the text and the tray test must be taken from it first.
    code = kNoError;
    // Only "00" gives an empty text; an unlisted or empty code gets the fallback text and is asked
    // about.
    if (text.isEmpty()) return 0;
    if (trayEmpty) op.setText(Control::Command1, QStringLiteral("Devam"));
    const Answer answer = op.message(text + QStringLiteral("\rDevam edilecek mi?"), Buttons::YesNo,
                                     Icon::None, QString());
    // Any answer other than Yes counts as No.
    if (answer == Answer::Yes) return 1;
    // Calling an empty std::function would throw, so the caller may pass none.
    if (closeOpenFiles) closeOpenFiles();
    return 2;
}

}  // namespace varnel
