// The check pass of one sheet, window kind by window kind, on a sheet already decoded.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "batch/program.h"
#include "batch/program_state.h"
#include "batch/record_check.h"
#include "batch/scripted_operator.h"
#include "settings/settings_file.h"
#include "tests/support/program_readers.h"

using namespace varnel;

namespace {

// Builds a window with just the values the check pass is tested on. Min and Max stay null except
// for the "B" windows, which are checked against a range.
WindowDef window(const QString& FieldCode, int OutWidth, const QString& Min = {},
                 const QString& Max = {}) {
    WindowDef w;
    w.FieldCode = FieldCode;
    w.OutWidth = OutWidth;
    // The same width a second time, as text: an OutWidth of 3 gives "3".
    w.FieldSize = QString::number(OutWidth);
    w.MinValue = Min;
    w.MaxValue = Max;
    w.FieldName = u"F"_qs;
    return w;
}

// A reader without trays, barcode or imprinter: the check pass alone decides.
struct PlainReader final : ReaderBackend {
    bool open() override { return true; }
    QStringList formLimits(const FormDefinition&) const override { return {}; }
    TurnOutcome turn(Sheet&) override { return TurnOutcome::EndBatch; }
    void putInTray(Tray) override {}
};

// What the pass left behind, copied out because the program state and the operator live only
// inside check().
struct Checked {
    SheetResult result;
    QStringList texts;
    // One entry per hit, a space and the window's number counted from 1, so two hits on window 1
    // read " 1 1".
    QString ErrorWindows;
    QStringList transcript;
};

// One sheet through the check pass with the given windows and texts.
Checked check(const std::vector<WindowDef>& windows, const QStringList& texts,
              const QStringList& answers = {}, bool secondTray = false) {
    QTemporaryDir dir;
    // The answers are used up in order, a button and a typed text each taking one entry.
    ScriptedOperator op(answers);
    ProgramState state(op);
    programStart(state, dir.path());
    PlainReader reader;
    state.batch.reader = &reader;
    state.settings.secondTray = secondTray;
    state.batch.form.windows = windows;
    // Must agree with the size of windows: the texts handed back below are cut to this count.
    state.batch.form.WindowCount = static_cast<int>(windows.size());
    // EXPECT rather than ASSERT, since ASSERT returns without a value and this function has one to
    // return.
    EXPECT_TRUE(state.results.rebuild(state.batch.form));
    // WindowText counts from 1 and the list from 0: texts[0] goes to window 1.
    for (int i = 1; i <= texts.size(); ++i) state.WindowText[i] = texts[i - 1];
    Checked c;
    c.result = checkAndOutput(state);
    c.texts = state.WindowText.first(state.batch.form.WindowCount);
    c.ErrorWindows = state.ErrorWindows;
    // The operator was already there during programStart, so the transcript covers the start too;
    // the tests filter it instead of comparing it whole.
    c.transcript = op.transcript();
    return c;
}

const QString kAsk = u"message YesNo Hatalı kodlanan alanlar var! Kaydedilsin mi?"_qs;

}  // namespace

// Walks through the windows that ask the operator, and "N", which converts without asking. A Yes
// opens a box for the new text, which is fitted to the window's width: for width 3, "12" becomes
// "12 " and "12345" becomes "123", while a cancelled box gives three blanks. A No rejects the
// sheet and leaves its texts as they were.
TEST(CheckPass, QuestionsAndCorrections) {
    struct Case {
        const char* name;
        std::vector<WindowDef> windows;
        QStringList texts, answers;
        SheetResult result;
        // For "N" the leftmost digit is the lowest bit: 1101 is 1 + 2 + 8 = 11, stored as 011. Ten
        // ones make 1023, of which the last three digits, 023, are kept.
        QStringList stored;  // window texts after the pass
        // Counts the Yes/No questions only, not the text boxes that follow them; "W both" has four
        // answers but two questions.
        int questions;
    } cases[] = {
        {"Y multiple mark, 12 typed into three",
         {window(u"Y"_qs, 3)},
         {u"1*3"_qs},
         {u"Yes"_qs, u"text:12"_qs},
         SheetResult::Accepted,
         {u"12 "_qs},
         1},
        {"Y multiple mark, longer answer cut",
         {window(u"Y"_qs, 3)},
         {u"1*3"_qs},
         {u"Yes"_qs, u"text:12345"_qs},
         SheetResult::Accepted,
         {u"123"_qs},
         1},
        {"Y multiple mark, box cancelled gives blanks",
         {window(u"Y"_qs, 3)},
         {u"1*3"_qs},
         {u"Yes"_qs, u"cancel"_qs},
         SheetResult::Accepted,
         {u"   "_qs},
         1},
        {"Y multiple mark, No rejects",
         {window(u"Y"_qs, 3)},
         {u"1*3"_qs},
         {u"No"_qs},
         SheetResult::Rejected,
         {u"1*3"_qs},
         1},
        {"Y without a multiple mark",
         {window(u"Y"_qs, 3)},
         {u"1 3"_qs},
         {},
         SheetResult::Accepted,
         {u"1 3"_qs},
         0},
        // "W": the multiple mark is asked first, then the blank of the corrected text
        {"W both",
         {window(u"W"_qs, 3)},
         {u"1* "_qs},
         {u"Yes"_qs, u"text:1 2"_qs, u"Yes"_qs, u"text:142"_qs},
         SheetResult::Accepted,
         {u"142"_qs},
         2},
        {"B in range",
         {window(u"B"_qs, 2, u"1"_qs, u"12"_qs)},
         {u"12"_qs},
         {},
         SheetResult::Accepted,
         {u"12"_qs},
         0},
        {"B below, corrected",
         {window(u"B"_qs, 2, u"1"_qs, u"12"_qs)},
         {u"00"_qs},
         {u"Yes"_qs, u"text:5"_qs},
         SheetResult::Accepted,
         {u"5 "_qs},
         1},
        {"B blank is 0, below 1",
         {window(u"B"_qs, 2, u"1"_qs, u"12"_qs)},
         {u"  "_qs},
         {u"No"_qs},
         SheetResult::Rejected,
         {u"  "_qs},
         1},
        // a rejection ends the pass: the later window is neither asked nor changed
        {"first No stops the pass",
         {window(u"Y"_qs, 1), window(u"N"_qs, 4)},
         {u"*"_qs, u"1101"_qs},
         {u"No"_qs},
         SheetResult::Rejected,
         {u"*"_qs, u"1101"_qs},
         1},
        {"N binary",
         {window(u"N"_qs, 4), window(u"N"_qs, 10)},
         {u"1101"_qs, u"1111111111"_qs},
         {},
         SheetResult::Accepted,
         {u"011"_qs, u"023"_qs},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Checked r = check(c.windows, c.texts, c.answers);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.texts, c.stored);
        EXPECT_EQ(r.transcript.filter(u"message YesNo"_qs).size(), c.questions);
    }
}

// The "X" window in front raises no question and makes the corrected window the second one. The
// list comparison fixes the number and order of its paint lines as well as their content.
TEST(CheckPass, CorrectionPaintsTheWindowExceptForRanges) {
    const Checked y = check({window(u"X"_qs, 1), window(u"Y"_qs, 1)}, {u"a"_qs, u"*"_qs},
                            {u"Yes"_qs, u"text:b"_qs});
    EXPECT_EQ(y.transcript.filter(u"paint"_qs),
              (QStringList{u"paint 2 0 128 64"_qs, u"paint 2 128 0 128"_qs}));
    // The box shows the text being corrected, here "*", after the prompt.
    EXPECT_TRUE(y.transcript.contains(u"input Lütfen yazınız | *"_qs));
    // 7 lies above the range 1 to 5, so the question comes and 3 is typed, yet nothing is painted.
    const Checked b =
        check({window(u"B"_qs, 1, u"1"_qs, u"5"_qs)}, {u"7"_qs}, {u"Yes"_qs, u"text:3"_qs});
    EXPECT_TRUE(b.transcript.filter(u"paint"_qs).isEmpty());
}

// With the second tray on, faulty windows are noted in ErrorWindows and the operator is not asked.
// "U" is hit by a blank and by a multiple mark, "Q" and "Z" by a multiple mark. "V" (blank) and
// "S" (multiple mark) count only if an earlier "K" window with the same code has its condition
// met, so the order of the windows matters.
TEST(CheckPass, DoubleTrayHitsAndConditions) {
    struct Case {
        const char* name;
        std::vector<WindowDef> windows;
        QStringList texts;
        QString ErrorWindows;
    } cases[] = {
        {"U blank", {window(u"U"_qs, 2)}, {u"A "_qs}, u" 1"_qs},
        {"U blank and multiple hits twice", {window(u"U"_qs, 2)}, {u"* "_qs}, u" 1 1"_qs},
        {"Q and Z multiple",
         {window(u"Q"_qs, 1), window(u"Z"_qs, 1)},
         {u"*"_qs, u"*"_qs},
         u" 1 2"_qs},
        {"Q blank is fine", {window(u"Q"_qs, 1)}, {u" "_qs}, u""_qs},
        {"V without its condition",
         {window(u"K3"_qs, 1), window(u"V3"_qs, 1)},
         {u" "_qs, u" "_qs},
         u""_qs},
        {"V with its condition",
         {window(u"K3"_qs, 1), window(u"V3"_qs, 1)},
         {u"X"_qs, u" "_qs},
         u" 2"_qs},
        {"a condition before its box is not seen",
         {window(u"V3"_qs, 1), window(u"K3"_qs, 1)},
         {u" "_qs, u"X"_qs},
         u""_qs},
        {"V of another condition",
         {window(u"K3"_qs, 1), window(u"V4"_qs, 1)},
         {u"X"_qs, u" "_qs},
         u""_qs},
        // a letter code above 10 needs the box to hold exactly that letter
        {"letter condition matched",
         {window(u"KB"_qs, 1), window(u"SB"_qs, 1)},
         {u"B"_qs, u"*"_qs},
         u" 2"_qs},
        {"letter condition not matched",
         {window(u"KB"_qs, 1), window(u"SB"_qs, 1)},
         {u"C"_qs, u"*"_qs},
         u""_qs},
        {"S blank is fine", {window(u"K1"_qs, 1), window(u"S1"_qs, 1)}, {u"X"_qs, u" "_qs}, u""_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Checked r = check(c.windows, c.texts, {}, true);
        EXPECT_EQ(r.ErrorWindows, c.ErrorWindows);
        // Any hit gives Error, not the Rejected that an operator's No gives.
        EXPECT_EQ(r.result, c.ErrorWindows.isEmpty() ? SheetResult::Accepted : SheetResult::Error);
        // no questions for these
        EXPECT_TRUE(r.transcript.filter(u"message"_qs).isEmpty());
    }
    // without the double tray none of them is tested
    const Checked off = check({window(u"U"_qs, 2)}, {u"* "_qs}, {}, false);
    // The same "* " gave two hits with the tray on.
    EXPECT_EQ(off.result, SheetResult::Accepted);
}

namespace {

// At namespace scope because the counting lambda captures nothing. It outlives a single pass, so
// the test sets it back to 0 before each one.
int printStrings = 0;

// OMRAPI as a Sekonic USB batch earlier in the run (or "Besle") leaves it loaded.
OmrApi countingPrinter() {
    // Only the entries set here are filled in; the others keep what OmrApi starts with.
    OmrApi api;
    api.OMR_SetPrintString = [](std::int16_t, const char*) -> std::int32_t {
        ++printStrings;
        return 1;
    };
    api.OMR_SetPrintOrder = [](std::int16_t, std::int16_t, std::int16_t) -> std::int32_t {
        return 1;
    };
    api.OMR_EjectSheet = [](std::int16_t) -> std::int16_t { return 1; };
    api.OMR_GetStatus = []() -> std::int32_t { return 0; };
    return api;
}

}  // namespace

// Both rounds have printing enabled and the same stub library loaded, so the chosen reader is the
// only thing that can make the counts differ.
TEST(CheckPass, OnlyTheSekonicUsbReaderImprints) {
    for (const bool nanhao : {false, true}) {
        SCOPED_TRACE(nanhao ? "Nanhao" : "Sekonic USB");
        QTemporaryDir dir;
        ScriptedOperator op;
        ProgramState state(op);
        programStart(state, dir.path());
        // Comes before chosenReader below, which is meant to return the reader selected here.
        selectReader(state.settings, nanhao ? ReaderKind::Nanhao : ReaderKind::SekonicUsb);
        state.settings.PrinterEnabled = 1;
        // Given to the USB reader even when the other one is chosen; otherwise a count of 0 could
        // just mean that no library was there.
        varnel::testing::usbReader(state).useLibrary(countingPrinter());
        state.batch.reader = &chosenReader(state);
        state.batch.form.windows = {window(u"X"_qs, 1)};
        state.batch.form.WindowCount = 1;
        ASSERT_TRUE(state.results.rebuild(state.batch.form));
        state.WindowText[1] = u"a"_qs;
        printStrings = 0;
        EXPECT_EQ(checkAndOutput(state), SheetResult::Accepted);
        // One imprinted sheet takes three OMR_SetPrintString calls but raises PrintCount by one.
        EXPECT_EQ(printStrings, nanhao ? 0 : 3);
        EXPECT_EQ(state.batch.PrintCount, nanhao ? 0 : 1);
    }
}
