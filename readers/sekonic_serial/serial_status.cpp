/*
 * Words the serial reader's status characters as the message put to the operator. Hata passes the
 * status and two settings to statusQuestion and copies the result into a ReaderCondition. The
 * length of the status picks the path: two characters are looked up as a pair in table A and, if
 * that fails, one by one in table C, while every other length goes to table B or its fallback row.
 * Only the table B path can leave the message out. The tables are constant, so a result depends on
 * the arguments alone.
 */
#include "sekonic_serial/serial_status.h"

#include <array>

namespace varnel {
namespace {

// Begins with a carriage return so that it can be appended straight to a row's text as the next
// line.
const QString& question() {
    static const QString q = QStringLiteral("\rDevam edilecek mi?");
    return q;
}

// How a row's text is put to the operator.
enum class Shown {
    WithQuestion,
    Alone,        // the text without the question line
    OnlyWhenYok,  // the text and the question with "Yok", the question alone with "Var"
};

// The flags are filled by position, so a row that sets trayEmpty has to spell out shown and
// askedWithVar before it, as the "BB" row does.
struct Row {
    const char16_t* code;
    const char16_t* text;
    Shown shown = Shown::WithQuestion;
    bool askedWithVar = true;  // table B: asked even when the second tray takes error sheets
    bool trayEmpty = false;    // the input tray is empty
};

// Two-character statuses.
const std::array kTableA{
    Row{u"11", u"Kağıt sıkıştı"},
    Row{u"22", u"Kağıt problemi"},
    Row{u"33", u"Kağıt besleme hatası"},
    Row{u"40", u"Arka yüz Okuma çizgisi hatası"},
    Row{u"04", u"Ön yüz Okuma çizgisi hatası"},
    Row{u"44", u"Her iki yüz Okuma çizgisi hatası", Shown::OnlyWhenYok},
    Row{u"55", u"Kağıt bitti."},
    Row{u"66", u"Çift kağıt geçti"},
    Row{u"99", u"Lütfen bu kağıdı tekrar okutun", Shown::Alone},
    Row{u"@@", u"Okuma çizgisi hatası", Shown::OnlyWhenYok},
    Row{u"AA", u"Kağıt besleme zaman aşımı hatası"},
    Row{u"BB", u"Tepsi boş", Shown::WithQuestion, true, true},
    Row{u"CC", u"Kağıt mandalı hatası"},
    Row{u"DD", u"Kapak açık"},
    Row{u"PP", u"Gönderilen komut hatalı"},
    Row{u"QQ", u"İletişim hatası"},
    Row{u"pp", u"Donanım hatası"},
    Row{u"qq", u"Donanım hatası"},
    Row{u"rr", u"Donanım hatası"},
    Row{u"ss", u"Donanım hatası"},
    Row{u"tt", u"Donanım hatası"},
    Row{u"uu", u"Donanım hatası"},
    Row{u"vv", u"Donanım hatası"},
    Row{u"ww", u"Donanım hatası"},
};

// One-character statuses and every status whose length is not two.
const std::array kTableB{
    Row{u"1", u"Kağıt sıkıştı"},
    Row{u"2", u"Kağıt problemi"},
    Row{u"3", u"Kağıt besleme hatası"},
    Row{u"4", u"Okuma çizgisi hatası", Shown::WithQuestion, false},
    Row{u"5", u"Kağıt bitti."},
    Row{u"6", u"Çift kağıt geçti", Shown::WithQuestion, false},
    Row{u"9", u"Lütfen bu kağıdı tekrar okutun", Shown::Alone},
    Row{u"@", u"Okuma çizgisi hatası", Shown::OnlyWhenYok, false},
    Row{u"A", u"Kağıt besleme zaman aşımı hatası", Shown::WithQuestion, false},
    Row{u"B", u"Tepsi boş", Shown::WithQuestion, true, true},
    Row{u"C", u"Kağıt mandalı hatası"},
    Row{u"D", u"Kapak açık"},
    Row{u"P", u"Gönderilen komut hatalı"},
    Row{u"Q", u"İletişim hatası"},
    Row{u"p", u"Donanım hatası"},
    Row{u"q", u"Donanım hatası"},
    Row{u"r", u"Donanım hatası"},
    Row{u"s", u"Donanım hatası"},
    Row{u"t", u"Donanım hatası"},
    Row{u"u", u"Donanım hatası"},
    Row{u"v", u"Donanım hatası"},
    Row{u"w", u"Donanım hatası"},
};
// Kept outside kTableB, so find never returns it; statusQuestion falls back on it for a status
// table B does not list.
const Row kTableBOther{u"", u"Lütfen bu kağıdı tekrar okutun", Shown::Alone};

// Single characters of a two-character status that table A does not know.
const std::array kTableC{
    Row{u"1", u"Kağıt sıkıştı"},
    Row{u"2", u"Kağıt problemi"},
    Row{u"3", u"Kağıt besleme hatası"},
    Row{u"4", u"Okuma çizgisi hatası"},
    Row{u"@", u"Okuma çizgisi hatası"},
    Row{u"5", u"Kağıt bitti."},
    Row{u"6", u"Çift kağıt geçti"},
    Row{u"A", u"Kağıt besleme zaman aşımı hatası"},
    Row{u"B", u"Tepsi boş", Shown::WithQuestion, true, true},
    Row{u"C", u"Kağıt mandalı hatası"},
    Row{u"D", u"Kapak açık"},
    Row{u"P", u"Gönderilen komut hatalı"},
    Row{u"Q", u"İletişim hatası"},
    Row{u"p", u"Donanım hatası"},
    Row{u"q", u"Donanım hatası"},
    Row{u"r", u"Okuma gözü yoğunluk hatası"},
    Row{u"s", u"Okuma gözü yoğunluk hatası"},
    Row{u"t", u"Barkod donanım hatası"},
    Row{u"u", u"Barkod donanım hatası"},
    Row{u"v", u"Ana gövde donanım hatası"},
    Row{u"w", u"Ana gövde sürücü sistemi donanım hatası"},
};

// Exact, case-sensitive comparison: "P" and "p" are different rows. The pointer leads into the
// table itself and stays valid; a code without a row gives nullptr.
template <std::size_t N>
const Row* find(const std::array<Row, N>& table, QStringView code) {
    for (const Row& row : table)
        if (code == QStringView(row.code)) return &row;
    return nullptr;
}

// Only OnlyWhenYok looks at secondTray. For "44" the result is the question alone with a second
// tray, and the text followed by the question without one.
QString rowMessage(const Row& row, bool secondTray) {
    const QString text = QString::fromUtf16(row.text);
    switch (row.shown) {
        case Shown::Alone:
            return text;
        case Shown::OnlyWhenYok:
            return secondTray ? question() : text + question();
        case Shown::WithQuestion:
            break;
    }
    return text + question();
}

// Takes only the text of the row, so shown and askedWithVar have no effect in table C. An unknown
// character gives an empty string, which statusQuestion tests for.
QString tableCText(QStringView character) {
    const Row* row = find(kTableC, character);
    return row ? QString::fromUtf16(row->text) : QString();
}

bool tableCTrayEmpty(QStringView character) {
    const Row* row = find(kTableC, character);
    return row && row->trayEmpty;
}

}  // namespace

StatusQuestion statusQuestion(const QString& StatusText, bool secondTray, int StopOnError) {
    if (StatusText.size() == 2) {
        // Table A goes first because a pair can have its own wording: "44" names both sides in one
        // text instead of a line for each. askedWithVar is not consulted here, so a two-character
        // status is put to the operator even with a second tray.
        if (const Row* row = find(kTableA, StatusText))
            return {rowMessage(*row, secondTray), row->trayEmpty};
        // The back head's character comes first. "12" is not in table A, so back becomes the text
        // of "1" and front the text of "2", and the message lists the front first.
        const QStringView backCode = QStringView(StatusText).left(1);
        const QStringView frontCode = QStringView(StatusText).mid(1, 1);
        const QString back = tableCText(backCode);
        QString front = tableCText(frontCode);
        // One side reporting the empty tray is enough to mark the whole status.
        const bool trayEmpty = tableCTrayEmpty(backCode) || tableCTrayEmpty(frontCode);
        // An unknown front character borrows the back text. After this step an empty front means
        // that neither character is known, and the bare question is returned.
        if (front.isEmpty()) front = back;
        if (front.isEmpty()) return {question(), trayEmpty};
        return {QStringLiteral("Ön yüz : ") + front + u'\r' + QStringLiteral("Arka yüz : ") + back +
                    u' ' + question(),
                trayEmpty};
    }
    const Row* row = find(kTableB, StatusText);
    if (!row) row = &kTableBOther;
    const bool trayEmpty = row->trayEmpty;
    // No message needs all three: a second tray, a row not asked with it, and StopOnError other
    // than 1. "6" with a second tray and StopOnError 0 passes unasked; with StopOnError 1 it is
    // asked, and "5" is asked in both cases.
    if (secondTray && !row->askedWithVar && StopOnError != 1) return {std::nullopt, trayEmpty};
    return {rowMessage(*row, secondTray), trayEmpty};
}

ReaderCondition Hata(const QString& StatusText, const Settings& settings) {
    const StatusQuestion q = statusQuestion(StatusText, settings.secondTray, settings.StopOnError);
    ReaderCondition condition;
    condition.question = q.message;
    condition.trayEmpty = q.trayEmpty;
    condition.title = QString();
    return condition;
}

}  // namespace varnel
