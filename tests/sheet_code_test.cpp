/*
 * Checks the text that identifies a printed sheet: fields separated by "|" that hold a version,
 * the form's name, a checksum of the form, the side and the exam's name. formatSheetCode and
 * parseSheetCode must undo each other, and a text that cannot be parsed gives no code but an error
 * and the version as far as it was read.
 */
#include "sheet/sheet_code.h"

#include <gtest/gtest.h>

using namespace varnel::sheet;

TEST(SheetCode, FormattedCodesReadBackTheSame) {
    const QString sum = formChecksum("40=48=5=D=*= =\r\n");
    const SheetCode codes[] = {
        {QStringLiteral("sinav"), sum, Side::Front, QString()},
        {QStringLiteral("Deneme Sınavı"), sum, Side::Back, QStringLiteral("Fizik 2026 — 1. dönem")},
        {QStringLiteral("a|b%c"), sum, Side::Front, QStringLiteral("100% | yüz\tsekme")},
    };
    for (const SheetCode& code : codes) {
        const QString text = formatSheetCode(code);
        const SheetCodeParse back = parseSheetCode(text);
        // ASSERT, because the next check dereferences the code.
        ASSERT_TRUE(back.code) << text.toStdString() << ": " << back.error.toStdString();
        EXPECT_EQ(*back.code, code) << text.toStdString();
        EXPECT_EQ(back.version, kSheetCodeVersion);
        // Exactly six fields: a "|" inside a name never splits it.
        EXPECT_EQ(text.count(u'|'), 5) << text.toStdString();
    }
    // The whole text is fixed here, since sheets already printed must stay readable. The front is
    // "A", and the empty exam name leaves a "|" at the end.
    EXPECT_EQ(formatSheetCode(codes[0]),
              QStringLiteral("VARNEL|1|sinav|") + sum + QStringLiteral("|A|"));
}

TEST(SheetCode, TellsWhatIsWrongWithAText) {
    const QString sum = QStringLiteral("0123456789abcdef");
    struct Case {
        QString text;
        int version;
        const char* error;
    };
    // The version is 0 until one has been read. It is judged before the number of fields: the text
    // with version 2 has seven and is still reported by its version. A checksum in capitals is
    // refused.
    const Case cases[] = {
        {QStringLiteral("http://example.org/"), 0, "not a sheet code"},
        {QStringLiteral("VARNEL|x|sinav"), 0, "no version"},
        {QStringLiteral("VARNEL|2|sinav|") + sum + QStringLiteral("|A||new"), 2,
         "version 2 is not known"},
        {QStringLiteral("VARNEL|1|sinav|") + sum + QStringLiteral("|A"), 1,
         "5 fields instead of 6"},
        {QStringLiteral("VARNEL|1|sinav|0123|A|"), 1, "a bad checksum"},
        {QStringLiteral("VARNEL|1|sinav|") + sum.toUpper() + QStringLiteral("|A|"), 1,
         "a bad checksum"},
        {QStringLiteral("VARNEL|1|sinav|") + sum + QStringLiteral("|C|"), 1, "a bad side"},
        {QStringLiteral("VARNEL|1||") + sum + QStringLiteral("|A|"), 1, "a bad form or exam name"},
        {QStringLiteral("VARNEL|1|si%7nav|") + sum + QStringLiteral("|A|"), 1,
         "a bad form or exam name"},
    };
    for (const Case& c : cases) {
        const SheetCodeParse p = parseSheetCode(c.text);
        EXPECT_FALSE(p.code) << c.text.toStdString();
        EXPECT_EQ(p.version, c.version) << c.text.toStdString();
        EXPECT_EQ(p.error.toStdString(), c.error) << c.text.toStdString();
    }
}

TEST(SheetCode, ChecksumTellsFilesApartByTheirBytes) {
    const QString a = formChecksum("63=48=5=D=*= =\r\n");
    EXPECT_EQ(a.size(), 16);
    EXPECT_EQ(a, formChecksum("63=48=5=D=*= =\r\n"));
    // One digit differs, 6 for 5.
    EXPECT_NE(a, formChecksum("63=48=6=D=*= =\r\n"));
    // SHA-256 of the empty text begins e3b0c44298fc1c14.
    EXPECT_EQ(formChecksum(""), QStringLiteral("e3b0c44298fc1c14"));
}
