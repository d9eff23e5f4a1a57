/*
 * Turns a status number of the USB reader into the condition the sheet cycle acts on.
 * Usb_Error_Text converts the number to a hexadecimal key, finds its row in a constant table, and
 * weighs the row's three flags against the tray, paper and StopOnError settings. The outcome is an
 * empty condition, an unasked "go on", or a question made from the row's text. A status without a
 * row has no flags and, unless it is 0, is asked by its number.
 */
#include "sekonic_usb/usb_error_text.h"

#include <array>

#include "text/number.h"

namespace varnel {

namespace {

// These letters only make the flag columns of the table readable. S, B and T are the same value,
// true, so the position in the row decides the meaning: sheetFault, backFault, trayEmpty. A letter
// in the wrong column compiles and sets the wrong flag.
constexpr bool S = true;
constexpr bool B = true;
constexpr bool T = true;
constexpr bool _ = false;

// Keys have to be written just as usbStatusKey produces them, since a lower-case digit or a
// leading zero would never match. to_array counts the rows, so adding one needs no other change. A
// row may carry two flags, as "42120003" does, and the settings then decide which one counts.
constexpr std::array kTable = std::to_array<UsbStatusEntry>({
    {u"1", u"Hatalı Duruş (Ayrıntı bilinmiyor)", _, _, _},
    {u"2", u"OMR henüz bağlı değil", _, _, _},
    {u"3", u"Parametre Hatası", _, _, _},
    {u"4", u"DLL hatası", _, _, _},
    {u"5", u"Zaman aşımı", _, _, _},
    {u"6", u"'Hazır Değil' sinyali alındı.", _, _, _},
    {u"7", u"İletişim format hatası", _, _, _},
    {u"10000", u"Bellek hatası 1", _, _, _},
    {u"10001", u"Bellek hatası 2", _, _, _},
    {u"10002", u"Asansör hareket hatası", _, _, _},
    {u"10003", u"Download hatası", _, _, _},
    {u"10004", u"Sensör tipi hatası", _, _, _},
    {u"1020000", u"Ön yüz: Şebeke hatası", _, _, _},
    {u"1020001", u"Ön yüz: İç iletişim hatası", _, _, _},
    {u"1020002", u"Ön yüz: Bellek hatası", _, _, _},
    {u"1020003", u"Ön yüz: Ayar değeri hatası", _, _, _},
    {u"1020004", u"Ön yüz: Download hatası", _, _, _},
    {u"1020005", u"Ön yüz: İç hata", _, _, _},
    {u"2020000", u"Arka yüz: Şebeke hatası", _, _, _},
    {u"2020001", u"Arka yüz: İç iletişim hatası", _, _, _},
    {u"2020002", u"Arka yüz: Bellek hatası", _, _, _},
    {u"2020003", u"Arka yüz: Ayar değeri hatası", _, _, _},
    {u"2020004", u"Arka yüz: Download hatası", _, _, _},
    {u"2020005", u"Arka yüz: İç hata", _, _, _},
    {u"3030000", u"Barkod: Şebeke hatası", _, _, _},
    {u"3030001", u"Barkod: İç iletişim hatası", _, _, _},
    {u"3030002", u"Barkod: Bellek hatası", _, _, _},
    {u"3030003", u"Barkod: Sensör hatası", _, _, _},
    {u"3030004", u"Barkod: Download hatası", _, _, _},
    {u"3030005", u"Barkod: İç hata", _, _, _},
    {u"4040000", u"Yazıcı: Şebeke hatası", _, _, _},
    {u"4040001", u"Yazıcı: İç iletişim hatası", _, _, _},
    {u"4040002", u"Yazıcı: Bellek hatası", _, _, _},
    {u"4040003", u"Yazıcı: Download hatası", _, _, _},
    {u"4040004", u"Yazıcı: İç hata", _, _, _},
    {u"5050000", u"Çıkış Tepsisi: Şebeke hatası", _, _, _},
    {u"5050001", u"Çıkış Tepsisi: İç iletişim hatası", _, _, _},
    {u"5050002", u"Çıkış Tepsisi: Bellek hatası", _, _, _},
    {u"5050003", u"Çıkış Tepsisi: Download hatası", _, _, _},
    {u"5050004", u"Çıkış Tepsisi: İç hata", _, _, _},
    {u"1F060000", u"1F060000 hatası", _, _, _},
    {u"1F060001", u"1F060001 hatası", _, _, _},
    {u"1F060002", u"1F060002 hatası", _, _, _},
    {u"1F060003", u"1F060003 hatası", _, _, _},
    {u"1F060004", u"Komut hatası", _, _, _},
    {u"1F060005", u"Parametre hatası", _, _, _},
    {u"1F060006", u"Protokol hatası", _, _, _},
    {u"20070000", u"Ana gövde : Kapak açık", _, _, _},
    {u"25070001", u"Çıkış ünitesi : Ön Kapak açık", _, _, _},
    {u"25070002", u"Çıkış ünitesi : Yan Kapak açık", _, _, _},
    {u"30080000", u"Ana Gövde : Kağıt Yok", _, _, _},
    {u"30080001", u"Ana Gövde : Kağıt Besleme Sensörü Kağıt Sıkıştı", _, _, _},
    {u"30080002", u"Ana Gövde : Okuma Sensörü Kağıt Sıkıştı", _, _, _},
    {u"30080003", u"Ana Gövde : Çıkış Bölümü Kağıt Sıkıştı", _, _, _},
    {u"35090000", u"Çıkış Tepsisi : Giriş Bölümü Kağıt Sıkıştı", _, _, _},
    {u"35090001", u"Çıkış Tepsisi : Yazıcı Bölümü Kağıt Sıkıştı", _, _, _},
    {u"35090002", u"Çıkış Tepsisi : Ana Tepsi Kağıt Sıkıştı", _, _, _},
    {u"35090003", u"Çıkış Tepsisi : Seçim Tepsisi Kağıt Sıkıştı", _, _, _},
    {u"42100000", u"Arka Okuma Bağlı Değil", _, B, _},
    {u"43100001", u"Barkod Bağlı Değil", _, _, _},
    {u"44100002", u"Yazıcı Bağlı Değil", _, _, _},
    {u"45100003", u"Çıkış Tepsisi Bağlı Değil", _, _, _},
    {u"40110000", u"Tepsi Boş ", _, _, T},
    {u"40110001", u"Çift kağıt geçti", S, _, _},
    {u"40110002", u"Kağıt sol yan hatası", S, _, _},
    {u"40120000", u"Ana Gövde : Tepsi Acil Sonlandırma", _, _, _},
    {u"40120001", u"Ana Gövde : Extract Hatası", _, _, _},
    {u"40120002", u"Ana Gövde : Kağıt Giriş Zaman-Aşımı", _, _, _},
    {u"40120003", u"Ön / Arka Okuma Çizgisi Hatası", _, B, _},
    {u"41120003", u"Ön Yüz Okuma Çizgisi Hatası", S, _, _},
    {u"42120003", u"Arka Yüz Okuma Çizgisi Hatası", S, B, _},
    {u"40120004", u"Ön Okuma : Konfigürasyon Hatası", _, _, _},
    {u"41120004", u"Ön Arka Okuma : Konfigürasyon Hatası", _, _, _},
    {u"42120004", u"Arka Okuma : Konfigürasyon Hatası", _, B, _},
    {u"41130000", u"Ön Okuma Beyaz Etiket Hatası", _, _, _},
    {u"41130001", u"Ön Okuma Siyah Etiket Hatası", _, _, _},
    {u"42130000", u"Arka Okuma Beyaz Etiket Hatası", _, B, _},
    {u"42130001", u"Arka Okuma Siyah Etiket Hatası", _, B, _},
    {u"41120005", u"Arka yüz okuma çizgisi hatası", _, B, _},
    {u"42120005", u"Arka yüz okuma çizgisi hatası", S, B, _},
    {u"40140000", u"Ana gövdede kağıt kaldı", _, _, _},
    {u"40140001", u"Ana gövdede kağıt kaldı", _, _, _},
    {u"40140002", u"Ana gövdede kağıt kaldı", _, _, _},
    {u"45140003", u"Çıkış tepsisinde kağıt kaldı", _, _, _},
    {u"45140004", u"Çıkış tepsisinde kağıt kaldı", _, _, _},
    {u"45140005", u"Çıkış tepsisinde kağıt kaldı", _, _, _},
    {u"45140006", u"Çıkış tepsisinde kağıt kaldı", _, _, _},
});

}  // namespace

// The view refers to the constant table, so it stays valid for the whole run.
std::span<const UsbStatusEntry> usbStatusTable() {
    return kTable;
}

// Both the test for "0" and the table search in Usb_Error_Text compare this text, so its form and
// the table's keys must change together. Status 1091698691 gives "41120003".
QString usbStatusKey(std::int32_t status) {
    return hexUpper(status);
}

// Searches from the top, so with a repeated key the first row would win.
const UsbStatusEntry* findUsbStatus(const QString& key) {
    for (const UsbStatusEntry& e : kTable)
        if (key == QStringView(e.key)) return &e;
    return nullptr;
}

// The number shown for an unlisted status is the hexadecimal key: status 26 reads "1A nolu hata".
QString usbStatusText(const QString& key) {
    if (const UsbStatusEntry* e = findUsbStatus(key)) return QString::fromUtf16(e->text);
    return key + QStringLiteral(" nolu hata");
}

ReaderCondition Usb_Error_Text(const Settings& settings, std::int32_t status) {
    const QString key = usbStatusKey(status);
    if (key == u"0") return {};
    // An unlisted status leaves entry null. The three flags below are then false, which rules out
    // both unasked exits and leads to the question.
    const UsbStatusEntry* entry = findUsbStatus(key);
    const bool sheetFault = entry && entry->sheetFault;
    const bool backFault = entry && entry->backFault;
    const bool trayEmpty = entry && entry->trayEmpty;

    // The empty tray skips both exits. For other statuses a second tray selects the first branch,
    // so the one-sided paper rule applies only without a second tray. "42120003" with StopOnError
    // 0 goes on unasked with a second tray; without one it is passed over on one-sided paper and
    // asked on two-sided paper.
    if (!trayEmpty && settings.secondTray) {
        if (sheetFault && settings.StopOnError != 1)
            return ReaderCondition::notAsked(ErrorAnswer::GoOn);
    } else if (!trayEmpty && !settings.duplexPaper && backFault) {
        // Not the same as notAsked with GoOn: that answer makes the sheet turn feed again, whereas
        // a back fault on one-sided paper needs no new feed.
        return {};
    }
    ReaderCondition condition =
        ReaderCondition::asked(usbStatusText(key) + u'\r' + QStringLiteral("Devam edilecek mi?"));
    // asked is given only the text, so the flag has to be added here; without it the condition
    // would not carry the empty tray.
    condition.trayEmpty = trayEmpty;
    return condition;
}

}  // namespace varnel
