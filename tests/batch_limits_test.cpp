// Forms that ask more than the chosen reader's tables hold are refused at batch start with
// the reason, for that reader only.

#include "batch/batch_limits.h"

#include <gtest/gtest.h>

#include "formdef/form_reader.h"
#include "support/fake_operator.h"
#include "support/program_run.h"

using namespace varnel;

namespace {

// Usb and Nanhao have a ReaderKind of their own, while Serial and Sr410 share
// ReaderKind::SekonicSerial and are told apart by check7 alone.
enum class Reader { Usb, Serial, Sr410, Nanhao };

Settings settingsFor(Reader reader) {
    Settings s;
    selectReader(s, reader == Reader::Usb      ? ReaderKind::SekonicUsb
                    : reader == Reader::Nanhao ? ReaderKind::Nanhao
                                               : ReaderKind::SekonicSerial);
    // Set in both cases, so the flag rather than the reader kind decides whether the limits of 117
    // lines and 16 positions apply to a serial reader.
    s.check7 = reader == Reader::Sr410 ? 1 : 0;
    return s;
}

// x1 and x2 are the first and last reading line, y1 and y2 the first and last position.
// windowLine(150, 156, 1, 5) gives "150=156=1=5=x=Y=ABCDE=Y1=A=". Each arg() fills the lowest
// marker left, so the calls must stay in this order.
QString windowLine(int x1, int x2, int y1, int y2, const QString& cozx = u"ABCDE"_qs) {
    return QStringLiteral("%1=%2=%3=%4=x=Y=%5=Y1=A=").arg(x1).arg(x2).arg(y1).arg(y2).arg(cozx);
}

// A form whose windows use `sets` different character sets.
QStringList manySets(int sets) {
    QStringList lines{u"40=48=5=D==="_qs};
    // The sets are X0, X1 and so on, so 21 windows bring 21 different strings while staying far
    // below the limit of 500 windows.
    for (int i = 0; i < sets; ++i) lines << windowLine(1, 1, 1, 2, QStringLiteral("X%1").arg(i));
    return lines;
}

QStringList windows(int count) {
    QStringList lines{u"40=48=5=D==="_qs};
    // The windows are identical and share the set ABCDE, so 501 of them exceed the window count
    // without touching the limit on different sets. One line each also keeps them well inside the
    // Nanhao reply.
    for (int i = 0; i < count; ++i) lines << windowLine(1, 1, 1, 5);
    return lines;
}

// One window over `lines` reading lines, of the layout given ("Y" takes a character a line,
// "K" is a box).
QStringList tallWindow(int lines, const QString& layout) {
    // Only the window grows. The form line keeps its 40 reading lines, so a refusal for 2976 lines
    // comes from the window and not from the form's own line count.
    return {u"40=48=5=D==="_qs, QStringLiteral("1=%1=1=2=x=%2=AB=Y1=A=").arg(lines).arg(layout)};
}

struct LimitCase {
    const char* name;
    Reader reader;
    QStringList form;
    int upperLimitOn = 0;
    // Counts only while upperLimitOn is set: 99 is accepted with 0 there, 16 is refused with 1.
    int upperLimit = 0;
    QString problem;  // a part of the one problem; empty when the form is read
};

}  // namespace

TEST(BatchLimits, EachReaderRefusesOnlyWhatItCannotHold) {
    // Limits are tried on both sides where it matters, such as 500 and 501 windows or 2975 and
    // 2976 characters. The message for a threshold of 16 shows it in hexadecimal, as 10, whereas
    // an upper limit of 16 is shown in decimal.
    const LimitCase cases[] = {
        {"usb lines", Reader::Usb, {u"156=48=5=D==="_qs}, 0, 0, u"(156) 155'ten fazla"_qs},
        {"usb 155 lines fit",
         Reader::Usb,
         {u"155=48=5=D==="_qs, windowLine(155, 155, 48, 48)},
         0,
         0,
         {}},
        {"usb window line",
         Reader::Usb,
         {u"40=48=5=D==="_qs, windowLine(150, 156, 1, 5)},
         0,
         0,
         u"1 nolu pencere 155. okuma satırını aşıyor (satır 150 - 156)."_qs},
        {"usb position",
         Reader::Usb,
         {u"40=48=5=D==="_qs, windowLine(1, 1, 45, 49)},
         0,
         0,
         u"1 nolu pencere 48. pozisyonu aşıyor (pozisyon 45 - 49)."_qs},
        // the serial reader cuts its windows itself
        {"serial", Reader::Serial, {u"200=48=5=D==="_qs, windowLine(150, 170, 45, 60)}, 0, 0, {}},
        {"sr410 fits", Reader::Sr410, {u"40=48=5=D==="_qs, windowLine(117, 117, 16, 16)}, 0, 0, {}},
        {"sr410 line",
         Reader::Sr410,
         {u"40=48=5=D==="_qs, windowLine(118, 118, 1, 1)},
         0,
         0,
         u"117. okuma satırını aşıyor (satır 118 - 118)"_qs},
        {"sr410 position",
         Reader::Sr410,
         {u"40=48=5=D==="_qs, windowLine(1, 1, 1, 17)},
         0,
         0,
         u"16. pozisyonu aşıyor (pozisyon 1 - 17)"_qs},
        {"500 windows", Reader::Serial, windows(500), 0, 0, {}},
        {"501 windows", Reader::Serial, windows(501), 0, 0, u"500'den fazla pencere"_qs},
        {"501 windows nanhao", Reader::Nanhao, windows(501), 0, 0, u"500'den fazla pencere"_qs},
        {"20 sets", Reader::Nanhao, manySets(20), 0, 0, {}},
        {"21 sets", Reader::Nanhao, manySets(21), 0, 0, u"Formda 21 farklı karakter dizisi"_qs},
        {"21 sets usb", Reader::Usb, manySets(21), 0, 0, {}},
        // the Nanhao reply holds 2975 characters of windows
        {"nanhao reply full", Reader::Nanhao, tallWindow(2975, u"Y"_qs), 0, 0, {}},
        {"nanhao reply overfull", Reader::Nanhao, tallWindow(2976, u"Y"_qs), 0, 0,
         u"Formun pencereleri Nanhao okuyucunun yanıtına sığmıyor: 2976 karakter gerekiyor, "
         "yanıtta 2975 karakter var."_qs},
        {"nanhao box of 32767 lines", Reader::Nanhao, tallWindow(32767, u"K"_qs), 0, 0,
         u"32767 karakter gerekiyor"_qs},
        {"serial box of 32767 lines", Reader::Serial, tallWindow(32767, u"K"_qs), 0, 0, {}},
        {"threshold 15", Reader::Usb, {u"40=48=15=D==="_qs}, 0, 0, {}},
        {"threshold 16",
         Reader::Usb,
         {u"40=48=16=D==="_qs},
         0,
         0,
         u"Formun eşik değeri (10) 0 ile 15 arasında olmalı."_qs},
        {"threshold negative",
         Reader::Serial,
         {u"40=48=-1=D==="_qs},
         0,
         0,
         u"Formun eşik değeri"_qs},
        {"upper limit 15", Reader::Usb, {u"40=48=5=D==="_qs}, 1, 15, {}},
        {"upper limit 16",
         Reader::Usb,
         {u"40=48=5=D==="_qs},
         1,
         16,
         u"Üst sınır (16) 0 ile 15 arasında olmalı."_qs},
        {"upper limit negative", Reader::Sr410, {u"40=48=5=D==="_qs}, 1, -1, u"Üst sınır (-1)"_qs},
        {"upper limit not in use", Reader::Usb, {u"40=48=5=D==="_qs}, 0, 99, {}},
    };
    for (const LimitCase& c : cases) {
        varnel::testing::FakeOperator op;
        ProgramState state(op);
        // A reference into the state, because chosenReader(state) below must see the same settings
        // that are passed to the check.
        Settings& settings = state.settings;
        // Replaces the whole settings object, so the two upper limit values have to be set after
        // it.
        settings = settingsFor(c.reader);
        settings.UpperLimitOn = c.upperLimitOn;
        settings.UpperLimit = c.upperLimit;
        const QStringList problems =
            batchLimitProblems(parseFormDefinition(c.form), settings, chosenReader(state));
        if (c.problem.isEmpty()) {
            EXPECT_TRUE(problems.isEmpty()) << c.name << ": " << problems.join(u'|').toStdString();
        } else {
            // Exactly one problem is wanted, so a form that breaks a second limit by accident
            // fails here. The assertion also guards problems[0], and a failure leaves the test
            // without trying the later cases.
            ASSERT_EQ(problems.size(), 1) << c.name << ": " << problems.join(u'|').toStdString();
            EXPECT_TRUE(problems[0].contains(c.problem))
                << c.name << ": " << problems[0].toStdString();
        }
    }
}

// The refusal comes before the data file is looked at or the tables are rebuilt: no sheet is
// fed, nothing is written, the rows of the batch before are kept.
TEST(BatchLimits, ARefusedFormStartsNoBatch) {
    varnel::testing::ProgramRun run;
    run.settings = settingsFor(Reader::Usb);
    // With the simulated library in place, a missing reader library cannot be what stops the
    // batch.
    run.libraries = {{QStringLiteral(VARNEL_SIM_OMRAPI), QStringLiteral("libOMRAPI.so")}};
    // Breaks two limits at once, 160 lines over 155 and position 50 over 48, to show that both
    // reasons arrive in a single message.
    run.form = {u"160=48=5=D==="_qs, windowLine(1, 1, 1, 50)};
    ASSERT_TRUE(run.run({}));
    EXPECT_EQ(run.messages().join(u'|').toStdString(),
              QStringList{u"OK Formun okuma satırı sayısı (160) 155'ten fazla.\\r"
                          u"1 nolu pencere 48. pozisyonu aşıyor (pozisyon 1 - 50)."_qs}
                  .join(u'|')
                  .toStdString());
    EXPECT_EQ(run.dataFile(), u"<none>"_qs);
    EXPECT_EQ(run.command1(), u"&Oku"_qs);
}

// A file that holds no form is refused the same way, naming the form's file.
TEST(BatchLimits, ADamagedFormStartsNoBatch) {
    varnel::testing::ProgramRun run;
    run.settings = settingsFor(Reader::Usb);
    run.libraries = {{QStringLiteral(VARNEL_SIM_OMRAPI), QStringLiteral("libOMRAPI.so")}};
    // No window line follows. The limit cases above pass such a form to batchLimitProblems without
    // a problem, so this refusal comes from a different check.
    run.form = {u"40=48=5=D==="_qs};
    ASSERT_TRUE(run.run({}));
    EXPECT_EQ(
        run.messages(),
        QStringList{
            u"OK sinav.fmt form dosyası bozuk, okunamaz:\\rForm dosyasında hiç pencere yok."_qs});
    EXPECT_EQ(run.dataFile(), u"<none>"_qs);
    EXPECT_EQ(run.command1(), u"&Oku"_qs);
}
