/*
 * Turns the code letters of a form into Turkish titles and sentences. Layouts and field kinds are
 * tables, which can be listed whole as choices; decoder kinds, the second character of a field
 * code and the pitch are worded on demand from the value given. Nothing here checks a form: an
 * unknown letter still gets a text.
 */
#include "dizgen/code_meanings.h"

namespace varnel::dizgen {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference or pointers to its entries.
const std::vector<Meaning>& layoutMeanings() {
    static const std::vector<Meaning> meanings{
        {u'D', QStringLiteral("Dikey"),
         QStringLiteral("Her pozisyon bir karakter verir; bir karakterin kabarcıkları satırlar "
                        "boyunca aşağı iner (öğrenci numarası, ad soyad).")},
        {u'Y', QStringLiteral("Yatay"),
         QStringLiteral("Her okuma satırı bir karakter verir; bir karakterin kabarcıkları "
                        "pozisyonlar boyunca yan yana durur (sorular).")},
        {u'K', QStringLiteral("Kutu"),
         QStringLiteral("Bütün pencere tek bir karakter verir: kabarcıklar satır satır "
                        "numaralanır.")},
    };
    return meanings;
}

// The same letter means something else in the layout table: there D is a direction and K a box,
// here D is a fixed value and K a condition. Look a letter up only in the table for its own place
// in the form.
const std::vector<Meaning>& kindMeanings() {
    static const std::vector<Meaning> meanings{
        {u'E', QStringLiteral("Anahtar alan"),
         QStringLiteral("Aynı değer bu okumada daha önce okunduysa kaydetmeden önce sorulur "
                        "(öğrenci numarası gibi); sonuç tablosunun dizini bu alandadır.")},
        {u'D', QStringLiteral("Sabit değer"),
         QStringLiteral("Kağıttan okunmaz: okuma başında bir kez yazılır ve her kağıda aynı "
                        "değer gider.")},
        {u'R', QStringLiteral("Sayaç"),
         QStringLiteral("Okuma başında başlangıç değeri yazılır; USB okuyucuda her kağıtta bir "
                        "artar.")},
        {u'B', QStringLiteral("Aralıklı sayı"),
         QStringLiteral("Okunan sayı en küçük ile en büyük değer arasında değilse düzeltmek "
                        "için sorulur.")},
        {u'C', QStringLiteral("Çoklu işaret"),
         QStringLiteral("Bir satırda birden çok işaret kabul edilir: her kabarcık kendi yerinde "
                        "bir karakter ya da boşluk verir.")},
        {u'N', QStringLiteral("İkili sayı"),
         QStringLiteral("Çoklu işaret gibi okunur; rakamlar ikili sayı sayılır ve üç haneli "
                        "onluk sayı yazılır.")},
        {u'M', QStringLiteral("Çoklu işaret, pozisyon pozisyon"),
         QStringLiteral("Her pozisyonun bütün satırlarındaki işaretler okunur.")},
        {u'Y', QStringLiteral("Çift işaret sorulur"),
         QStringLiteral("Bir satırda birden çok işaret varsa kaydetmeden önce düzeltmek için "
                        "sorulur.")},
        {u'W', QStringLiteral("Boş ya da çift işaret sorulur"),
         QStringLiteral("Boş bırakılmış ya da çift işaretli satır varsa düzeltmek için "
                        "sorulur.")},
        {u'K', QStringLiteral("Koşul"),
         QStringLiteral("Boş değilse koşul bayrağını kaldırır; sonraki V ve S alanları bu "
                        "bayrağa bakar.")},
        {u'U', QStringLiteral("Boş ya da çift işaret hata"),
         QStringLiteral("Çift çıkış tepsisiyle: boş ya da çift işaretli kağıt hatalı kağıt "
                        "olur.")},
        {u'Q', QStringLiteral("Çift işaret hata, hata dosyasına yazılmaz"),
         QStringLiteral("Çift çıkış tepsisiyle: çift işaretli kağıt hatalı kağıt olur; alan hata "
                        "dosyasının satırına girmez.")},
        {u'Z', QStringLiteral("Çift işaret hata"),
         QStringLiteral("Çift çıkış tepsisiyle: çift işaretli kağıt hatalı kağıt olur.")},
        {u'V', QStringLiteral("Koşullu: boş ya da çift işaret hata"),
         QStringLiteral("Çift çıkış tepsisiyle, koşul bayrağı kalkmışsa: boş ya da çift "
                        "işaretli kağıt hatalı kağıt olur.")},
        {u'S', QStringLiteral("Koşullu: çift işaret hata"),
         QStringLiteral("Çift çıkış tepsisiyle, koşul bayrağı kalkmışsa: çift işaretli kağıt "
                        "hatalı kağıt olur.")},
        {u'A', QStringLiteral("Barkod"), QStringLiteral("Kağıdın barkodu bu alana yazılır.")},
    };
    return meanings;
}

// Returned by value because the fallback is made for the letter asked about and has no entry to
// refer to. The comparison is exact, so a lower-case "e" would miss the key field's entry and read
// as unchecked.
Meaning kindMeaning(QChar kind) {
    for (const Meaning& m : kindMeanings())
        if (m.letter == kind) return m;
    return {kind, QStringLiteral("Denetimsiz alan"),
            QStringLiteral("Okunduğu gibi yazılır; kayıt denetimi bu harfe bir kural "
                           "uygulamaz.")};
}

// H and C differ in both direction and marks: H goes by position with a single mark, C by line
// with several. T is the single-mark kind by line and M the multiple-mark kind by position.
QString tipMeaning(const QString& Tip) {
    if (Tip == u"H") return QStringLiteral("her pozisyon bir karakter, tek işaret");
    if (Tip == u"T") return QStringLiteral("her satır bir karakter, tek işaret");
    if (Tip == u"K") return QStringLiteral("kutu: bütün pencere tek karakter");
    if (Tip == u"C") return QStringLiteral("çoklu işaret, satır satır");
    if (Tip == u"M") return QStringLiteral("çoklu işaret, pozisyon pozisyon");
    // An empty or unknown Tip lands here, in step with decodeByTip, which returns no text for a
    // letter outside these five.
    return QStringLiteral("yok: pencere okunmaz");
}

QString codeRestMeaning(const QString& FieldCode) {
    // Returning here also keeps the index 1 below in range. Characters from the third on are not
    // looked at.
    if (FieldCode.size() < 2)
        return QStringLiteral("İkinci karakter yok: seri okuyucu yön rakamını 2 sayar.");
    // Both letters are raised first, so "k5" is explained like "K5".
    const QChar c = FieldCode[1].toUpper();
    const QChar kind = FieldCode[0].toUpper();
    QString text;
    // Only 1, 2 and 3 choose a direction. Another character is quoted as it was typed, so "Ea"
    // shows "a" and not "A".
    if (c == u'1' || c == u'2' || c == u'3')
        text = QStringLiteral(
                   "Yön rakamı %1: ters (T) formlarda ve çift yüzlü kağıtta "
                   "karakterlerin ve kümenin hangi yönde sıralanacağını seçer.")
                   .arg(c);
    else
        text = QStringLiteral("Yön rakamı %1: karakterler çevrilmez.").arg(FieldCode[1]);
    // For these kinds the second character does double duty: "K3" gets the sentence on direction 3
    // and then one on condition flag 3.
    if (kind == u'K' || kind == u'V' || kind == u'S') {
        // A digit counts as its value and a letter A to Z as its character code, so "5" gives 5
        // and "A" gives 65; other characters give 0.
        const int n = c.isDigit() ? c.digitValue() : (c >= u'A' && c <= u'Z') ? c.unicode() : 0;
        text += u' ';
        // A digit gives 9 at most, so n above 10 means a letter. "KA" therefore says that only a
        // read "A" raises the flag, while "VA" just names flag 65.
        if (kind == u'K' && n > 10)
            text += QStringLiteral("Koşul %1: yalnız \"%2\" okunursa bayrak kalkar.").arg(n).arg(c);
        else
            text += QStringLiteral("Koşul bayrağı %1.").arg(n);
    }
    return text;
}

QString pitchMeaning(int Araligi, const QString& Layout) {
    // Zero and negative steps are worded as 1 too, as adjacent bubbles.
    if (Araligi <= 1) return QStringLiteral("1: kabarcıklar bitişik");
    // Only layout "D" counts the step in lines; the others, the box included, count it in
    // positions. Since arg() fills both %1 places, a step of 3 with "D" reads "3: her 3. satır".
    const QString along = Layout == u"D" ? QStringLiteral("satır") : QStringLiteral("pozisyon");
    return QStringLiteral("%1: her %1. %2").arg(Araligi).arg(along);
}

}  // namespace varnel::dizgen
