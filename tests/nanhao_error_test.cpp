/*
 * Runs Nanhao_Error_Text and the answer that follows it against a scripted operator held in a
 * ConditionRig. The code is passed in a variable the call can change, the result goes to settle,
 * and settle's ErrorAnswer is checked along with what the rig recorded: messages, closed files and
 * tray reports. An error asks one Yes/No question and leaves the variable at "00", while "00"
 * itself asks nothing.
 */
#include "nanhao/nanhao_error.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/condition_rig.h"

using namespace varnel;

using varnel::testing::ConditionRig;

// Matching is on the exact text, so "1" does not find the entry of "01" and gets "Tanımsız Hata",
// as "20" does.
TEST(NanhaoErrorText, EveryCodeOfTheTable) {
    struct Case {
        const char16_t* code;
        const char16_t* text;
    } cases[] = {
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
        {u"20", u"Tanımsız Hata"},
        {u"  ", u"Tanımsız Hata"},
        {u"0", u"Tanımsız Hata"},
        {u"", u"Tanımsız Hata"},
        {u"1", u"Tanımsız Hata"},
    };
    for (const Case& c : cases) {
        for (Answer a : {Answer::Yes, Answer::No}) {
            // A fresh rig for each pass, so messages, closed files and tray reports start from
            // nothing.
            ConditionRig rig;
            rig.op.answers = {a};
            QString code = QString::fromUtf16(c.code);
            const ErrorAnswer result = rig.settle(Nanhao_Error_Text(code));
            const auto& messages = rig.op.messages;
            // Stops here on a wrong count, since the checks below index messages[0].
            ASSERT_EQ(messages.size(), 1u) << code.toStdString();
            EXPECT_EQ(messages[0].text,
                      QString::fromUtf16(c.text) + QStringLiteral("\rDevam edilecek mi?"));
            EXPECT_EQ(messages[0].buttons, Buttons::YesNo);
            // The optional must hold an empty string; an optional without a value would not
            // compare equal.
            EXPECT_EQ(messages[0].title, std::optional<QString>(QString()));  // no title
            EXPECT_EQ(code, u"00");
            EXPECT_EQ(result, a == Answer::Yes ? ErrorAnswer::GoOn : ErrorAnswer::Stop);
            EXPECT_EQ(rig.filesClosed(), a == Answer::No);
            // The empty tray leaves the batch on "Devam", reported before the question.
            EXPECT_EQ(rig.trayEmpty(), QString::fromUtf16(c.code) == u"16"
                                           ? std::vector<std::size_t>{0}
                                           : std::vector<std::size_t>{});
        }
    }
}

TEST(NanhaoErrorText, NoErrorAsksNothing) {
    ConditionRig rig;
    QString code = QStringLiteral("00");
    EXPECT_EQ(rig.settle(Nanhao_Error_Text(code)), ErrorAnswer::None);
    EXPECT_TRUE(rig.op.messages.empty());
    EXPECT_FALSE(rig.filesClosed());
    EXPECT_EQ(code, u"00");
}
