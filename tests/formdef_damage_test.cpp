// Files that hold no form: read as one, they would give blank or garbled lines without a word.

#include <gtest/gtest.h>

#include "formdef/form_damage.h"
#include "formdef/form_reader.h"
#include "text/cp1254.h"
#include "text/textfile.h"

using namespace varnel;

namespace {

// The check gets both views of the file: the raw bytes, where control characters and UTF-8 show,
// and the parsed form, where line and window numbers show.
QStringList damageOf(const QByteArray& bytes) {
    return formDamage(bytes, parseFormDefinition(splitTextLines(fromCp1254(bytes))));
}

const QByteArray kGood = "40=48=5=D===\r\n01=03=01=10=x=Y=0123456789=E1=Numara=\r\n";

}  // namespace

TEST(FormDamage, EachKindOfDamagedFileIsToldWhy) {
    const QString noWindow = u"Form dosyasında hiç pencere yok."_qs;
    const QString noLines = u"Formun okuma satırı sayısı (0) 1'den küçük."_qs;
    struct Case {
        const char* what;
        // The NUL case passes its length, 42, because a plain literal would end at the NUL. That
        // byte is number 23, counted from 1: 14 bytes of header with its line end, then the 8 of
        // "01=03=01".
        QByteArray bytes;
        // Reasons in the order they are told: control character, reading lines, windows. Only the
        // first control character is named, so the random bytes report 0x13 and not the later
        // 0x05.
        QStringList reasons;
    } cases[] = {
        {"a sound form", kGood, {}},
        {"Turkish letters in 1254, and a tab",
         "40=48=5=D===\r\n01=03=01=10=x=Y=\xC7\xD0\xDD\xD6\xDE\xDC=E1=\xD6\xF0renci\t=\r\n",
         {}},
        {"an empty file", "", {noLines, noWindow}},
        {"a header only", "40=48=5=D===\r\n", {noWindow}},
        {"NUL bytes",
         QByteArray("40=48=5=D===\r\n01=03=01\0=10=x=Y=AB=E1=No=\r\n", 42),
         {u"Form dosyasında bir form dosyasında bulunmayan denetim karakteri var (23. bayt: "
          "0x00)."_qs}},
        {"saved as UTF-8",
         "40=48=5=D===\r\n01=03=01=10=x=Y=ABC=E1=\xC3\x96\xC4\x9Frenci=\r\n",
         {u"Form dosyası UTF-8 olarak kaydedilmiş; Türkçe harfler bozuk okunur. Dosya "
          "Windows-1254 olarak kaydedilmeli."_qs}},
        {"a window at line 0",
         "40=48=5=D===\r\n00=03=01=10=x=Y=AB=E1=No=\r\n01=01=02=02=x=Y=AB=Y1=A=\r\n",
         {u"1 nolu pencerenin satırı ya da pozisyonu 1'den küçük (satır 0 - 3, pozisyon 1 - "
          "10)."_qs}},
        {"random bytes",
         "\x8f\x13\xa2zq\x05\xff\x80\x7f\x02",
         {u"Form dosyasında bir form dosyasında bulunmayan denetim karakteri var (2. bayt: "
          "0x13)."_qs,
          noLines, noWindow}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(damageOf(c.bytes), c.reasons);
    }
    // The message names the file without its folder and puts the reason after a CR.
    EXPECT_EQ(formDamageMessage(u"/klasor/sinav.fmt"_qs, {noWindow}),
              u"sinav.fmt form dosyası bozuk, okunamaz:\r"_qs + noWindow);
}
