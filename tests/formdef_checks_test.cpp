/*
 * Runs the form checks on small forms written as text and compares what they report with the
 * expected faults, in order. The text goes through the form parser to formChecks, whose results
 * are either compared by severity, kind and window or turned into messages by refusalTexts. The
 * shipped sample forms go the same way from disk and must give no report at all. The last test
 * leaves the checks aside and pins down how many bubbles and set entries a single window line
 * yields.
 */
#include <gtest/gtest.h>

#include <QDirIterator>

#include "formdef/form_checks.h"
#include "formdef/form_reader.h"

using namespace varnel;

namespace {

using Kind = FormCheck::Kind;
using Severity = FormCheck::Severity;

// Lines are split at CR LF alone, and a line end after the last window would add an empty line, so
// the forms here end without one.
FormDefinition parse(const QString& text) {
    return parseFormDefinition(text.split(QStringLiteral("\r\n")));
}

// The part of a check that the table compares; the message and the second window are tested
// further down. Window 0 stands for a fault of the header. The defaulted == is what lets whole
// vectors be compared.
struct Found {
    Severity severity;
    Kind kind;
    int window;
    bool operator==(const Found&) const = default;
};

// Keeps the order in which the checks report, so a change of that order fails the table as well.
std::vector<Found> found(const FormDefinition& form) {
    std::vector<Found> out;
    for (const FormCheck& c : formChecks(form)) out.push_back({c.severity, c.kind, c.window});
    return out;
}

}  // namespace

TEST(FormChecks, EachRuleFindsItsFault) {
    const QString header = QStringLiteral("40=48=5=D=*= =\r\n");
    // Used where the header is the thing under test: five characters for five positions, inside 40
    // lines and 48 positions, so the window adds no report of its own.
    const QString answers = QStringLiteral("10=19=01=05=1=Y=ABCDE=T0=Sorular=");
    struct Case {
        const char* what;
        QString form;
        std::vector<Found> expected;
    } cases[] = {
        {"a clean form", header + answers, {}},
        {"threshold above the darkest level",
         u"40=48=16=D=\r\n"_qs + answers,
         {{Severity::Refusal, Kind::Threshold, 0}}},
        {"lines that run backwards and a layout no decoder knows",
         header + u"12=10=01=05=1=Y=ABCDE=T0=\r\n01=01=01=05=1=Q=ABCDE=T0="_qs,
         {{Severity::Warning, Kind::NotDrawable, 1}, {Severity::Warning, Kind::NotDrawable, 2}}},
        {"a front window after the first back window",
         header + u"/01=01=01=05=1=Y=ABCDE=T0=\r\n03=03=01=05=1=Y=ABCDE=T0="_qs,
         {{Severity::Warning, Kind::SideOrder, 2}}},
        {"two key windows, and a lower-case key",
         header + u"01=10=01=10=1=D=0123456789=E0=\r\n01=10=12=13=1=D=0123456789=E1=\r\n"
                  u"20=20=01=02=1=Y=AB=e0="_qs,
         {{Severity::Warning, Kind::SecondKey, 2}, {Severity::Warning, Kind::SecondKey, 3}}},
        {"range windows without a maximum or with the bounds crossed",
         header + u"01=10=01=02=1=D=0123456789=B0=Yaş=\r\n01=10=04=05=1=D=0123456789=B0=50=10="_qs,
         {{Severity::Warning, Kind::RangeBounds, 1}, {Severity::Warning, Kind::RangeBounds, 2}}},
        {"fewer labels than bubbles, fewer characters, and a pitch that leaves enough",
         header + u"01=01=01=03=1=Y=Evet~Hayır~=W0=\r\n03=03=01=05=1=Y=ABC=T0=\r\n"
                  u"05=05=01=05=1=Y1=ABC=T0="_qs,
         {{Severity::Warning, Kind::FewerLabels, 1},
          {Severity::Warning, Kind::FewerCharacters, 2}}},
        {"a fixed value needs no characters", header + u"01=01=40=45=1=D= =D0=Okul="_qs, {}},
        {"overlapping windows on one side, not across sides",
         header + u"01=05=01=05=1=Y=ABCDE=T0=\r\n05=06=05=09=1=Y=ABCDE=T0=\r\n"
                  u"/01=05=01=05=1=Y=ABCDE=T0="_qs,
         {{Severity::Warning, Kind::Overlap, 1}}},
        {"beyond the form's lines and positions",
         header + u"39=41=45=49=1=Y=ABCDE=T0="_qs,
         {{Severity::Warning, Kind::OutsideForm, 1}, {Severity::Warning, Kind::OutsideForm, 1}}},
        {"symbols of two characters",
         u"40=48=5=D=**=  =\r\n"_qs + answers,
         {{Severity::Warning, Kind::Symbol, 0}, {Severity::Warning, Kind::Symbol, 0}}},
        {"a first value of one digit makes a short serial window string",
         header + u"5=5=01=05=1=Y=ABCDE=T0="_qs,
         {{Severity::Warning, Kind::SerialWindowString, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(found(parse(c.form)), c.expected);
    }
}

TEST(FormChecks, TooManyWindowsIsRefusedAndTheTextsAreTheBatchStarts) {
    QString text = QStringLiteral("40=48=5=D=");
    // 501 is the first count above the limit. All the windows lie on one spot, and refusalTexts
    // has to leave out whatever is not a refusal.
    for (int i = 0; i < 501; ++i) text += QStringLiteral("\r\n01=01=01=05=1=Y=ABCDE=T0=");
    const std::vector<FormCheck> checks = formChecks(parse(text));
    const QStringList refusals = refusalTexts(checks);
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_EQ(refusals[0], u"Form dosyasında 500'den fazla pencere var. Bu form okunamaz."_qs);
    EXPECT_EQ(refusalTexts(formChecks(parse(u"40=48=16=D="_qs))),
              QStringList{u"Formun eşik değeri (10) 0 ile 15 arasında olmalı."_qs});
    // The overlap names both windows.
    const std::vector<FormCheck> overlap =
        formChecks(parse(u"40=48=5=D=\r\n01=05=01=05=1=Y=ABCDE=T0=\r\n02=02=02=02=1=Y=A=T0="_qs));
    ASSERT_EQ(overlap.size(), 1u);
    EXPECT_EQ(overlap[0].other, 2);
    EXPECT_EQ(overlap[0].text, u"1 ve 2 nolu pencereler üst üste biniyor."_qs);
}

TEST(FormChecks, ShippedFormsAreClean) {
    QDirIterator it(QStringLiteral(VARNEL_SOURCE_DIR "/samples"), {QStringLiteral("*.fmt")},
                    QDir::Files, QDirIterator::Subdirectories);
    int forms = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const std::optional<FormDefinition> form = readFormDefinition(path);
        ASSERT_TRUE(form) << path.toStdString();
        // Every report is added as a failure of its own, so one run lists all faults of all forms
        // instead of stopping at the first.
        for (const FormCheck& c : formChecks(*form))
            ADD_FAILURE() << path.toStdString() << ": " << c.text.toStdString();
        ++forms;
    }
    EXPECT_GE(forms, 7);
}

TEST(FormChecks, BubblesAsTheDecodersNumberThem) {
    struct Case {
        const char16_t* line;
        int bubbles;
        // Entries of the character set, which need not match the bubbles. Labels count by their
        // "~", so "a~b~c~d~e~f~" has 6 entries for 5 bubbles, and a layout without a decoder still
        // has its 5 entries but no bubble.
        int entries;
    } cases[] = {
        {u"01=20=01=05=1=Y=ABCDE=T0=", 5, 5},         // one per position of a line
        {u"01=20=01=09=1=Y1=ABCDE=T0=", 5, 5},        // every second position
        {u"03=12=01=10=1=D=0123456789=E0=", 10, 10},  // one per line of a position
        {u"01=01=01=01=1=D= =R0=", 1, 29},            // a blank set: the letter list
        {u"01=01=01=05=1=Y= =T0=", 5, 5},             // ... or A to E
        {u"01=03=01=04=1=K=ABCDEFGHIJKL=W0=", 12, 12},
        {u"01=06=01=01=1=D1=ABC=C0=", 4, 3},  // one position: the lines number, halves to even
        {u"01=04=01=03=1=Y=ABCD=M0=", 4, 4},
        {u"01=01=01=05=1=Q=ABCDE=T0=", 0, 5},  // no decoder
        {u"01=01=01=05=1=Y=a~b~c~d~e~f~=W0=", 5, 6},
    };
    for (const Case& c : cases) {
        // The line is parsed without a header, so both counts depend on the window alone. With Y1,
        // positions 1 to 9 are taken in steps of two: 1, 3, 5, 7 and 9.
        const WindowDef w = parseWindowLine(QString::fromUtf16(c.line));
        EXPECT_EQ(bubbleCount(w), c.bubbles) << QString::fromUtf16(c.line).toStdString();
        EXPECT_EQ(setSize(w), c.entries) << QString::fromUtf16(c.line).toStdString();
    }
}
