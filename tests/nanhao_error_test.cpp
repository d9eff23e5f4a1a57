/*
 * Runs Nanhao_Error_Text on a table of error codes and checks the question put to the operator,
 * the result passed back and the callbacks made on the way. RecordingOperator answers every
 * question with a preset value and keeps what was asked, so that a test can look at it afterwards.
 * The code is passed as a variable because the function changes it.
 */
#include "nanhao/nanhao_error.h"

#include <gtest/gtest.h>

#include <vector>

using namespace varnel;

namespace {

// message() adds one entry to each of the three vectors, so the same index in all of them belongs
// to the same question.
struct RecordingOperator final : Operator {
    Answer answer = Answer::Yes;
    std::vector<QString> messages;
    std::vector<std::optional<QString>> titles;
    std::vector<Buttons> buttons;
    QString command1;

    Answer message(const QString& text, Buttons b, Icon,
                   const std::optional<QString>& title) override {
        messages.push_back(text);
        titles.push_back(title);
        buttons.push_back(b);
        return answer;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString openFile(const OpenFileRequest&) override { return {}; }
    void paintWindow(int, Rgb) override {}
    void showDisplay(const QString&) override {}
    void setText(Control control, const QString& text) override {
        if (control == Control::Command1) command1 = text;
    }
    void setEnabled(Control, bool) override {}
    void setVisible(Control, bool) override {}
    void setDefaultButton(Control) override {}
    void setBusyCursor(bool) override {}
    void yield() override {}
    void setTimer1Enabled(bool) override {}
    qint64 nowMs() override { return 0; }
};

}  // namespace

TEST(NanhaoErrorText, EveryCodeOfTheTable) {
    // Codes 01 to 19 have their own row, while "20", blanks and the empty string fall to "Tanımsız
    // Hata". Codes are matched as text, so "1" is not "01".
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
            RecordingOperator op;
            op.answer = a;
            int closed = 0;
            QString code = QString::fromUtf16(c.code);
            std::vector<std::size_t> trayEmpty;  // questions asked when the empty tray was reported
            // The first callback runs for code 16 alone and the second for the answer No. An entry
            // of 0 in trayEmpty means that no question had been asked when it ran.
            const ErrorAnswer result = Nanhao_Error_Text(
                code, op, {[&] { trayEmpty.push_back(op.messages.size()); }, [&] { ++closed; }});
            ASSERT_EQ(op.messages.size(), 1u) << code.toStdString();
            EXPECT_EQ(op.messages[0],
                      QString::fromUtf16(c.text) + QStringLiteral("\rDevam edilecek mi?"));
            EXPECT_EQ(op.buttons[0], Buttons::YesNo);
            // The title is an optional string, and one without a value would not compare equal to
            // QString(). The function must therefore pass an empty title, not leave it out.
            EXPECT_EQ(op.titles[0], QString());  // no title, not the program's
            EXPECT_EQ(code, u"00");
            EXPECT_EQ(result, a == Answer::Yes ? ErrorAnswer::GoOn : ErrorAnswer::Stop);
            EXPECT_EQ(closed, a == Answer::Yes ? 0 : 1);
            // The empty tray leaves the batch on "Devam", reported before the question.
            EXPECT_EQ(trayEmpty, QString::fromUtf16(c.code) == u"16" ? std::vector<std::size_t>{0}
                                                                     : std::vector<std::size_t>{});
        }
    }
}

// "00" is also what the function leaves in the code after a question, so calling it again with the
// same variable neither asks nor closes anything.
TEST(NanhaoErrorText, NoErrorAsksNothing) {
    RecordingOperator op;
    int closed = 0;
    QString code = QStringLiteral("00");
    EXPECT_EQ(Nanhao_Error_Text(code, op, {{}, [&] { ++closed; }}), ErrorAnswer::None);
    EXPECT_TRUE(op.messages.empty());
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(code, u"00");
}
