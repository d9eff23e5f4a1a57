#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

#include "formdef/form_reader.h"
#include "report/analysis.h"
#include "report/histogram_svg.h"
#include "report/line_layout.h"
#include "report/ranking.h"
#include "report/report_error.h"
#include "report/scoring_plan.h"
#include "report/statistics.h"
#include "sim/answer_sheets.h"
#include "text/textfile.h"

using namespace varnel;
using namespace varnel::report;

namespace {

const QString kFixtures = QStringLiteral(VARNEL_SOURCE_DIR "/tests/fixtures/report/");

// value() throws when the form could not be read, which fails the test here instead of letting it
// go on with an empty form.
FormDefinition tinyForm() {
    return readFormDefinition(kFixtures + QStringLiteral("tiny.fmt")).value();
}

std::vector<NumberedLine> numbered(const QStringList& lines) {
    std::vector<NumberedLine> out;
    for (qsizetype i = 0; i < lines.size(); ++i) out.push_back({int(i + 1), lines[i]});
    return out;
}

std::vector<NumberedLine> fixtureLines(const char* name) {
    return numbered(readTextLines(kFixtures + QString::fromUtf8(name)).value());
}

// The five students and four questions of tiny.dat, worked by hand. Key "AB D": question 3 is
// dropped. Raw scores (rights of questions 1, 2, 4):
//   101 C B A D -> 0 1 . 1 = 2      102 * B _ D -> 0 1 . 1 = 2      103 B _ C D -> 0 0 . 1 = 1
//   104 A C D _ -> 1 0 . 0 = 1      105 _ * B A -> 0 0 . 0 = 0
// N = 5, mean 6/5 = 1.2, variance (0.64 + 0.64 + 0.04 + 0.04 + 1.44) / 5 = 0.56.
// p = 0.2, 0.4, 0.6; sum p q = 0.16 + 0.24 + 0.24 = 0.64; KR-20 = 3/2 (1 - 0.64/0.56) = -3/14.
// r(1) = (1 - 5/4) / sqrt(0.56) * sqrt(0.16) = -0.1336 (negative: the one right scored
// below the others), r(2) = (2 - 2/3) / sqrt(0.56) * sqrt(0.24) = 0.8729,
// r(4) = (5/3 - 1/2) / sqrt(0.56) * sqrt(0.24) = 0.7638.
Analysis tinyAnalysis(double points = 1, int net = 0, const QString& tests = {}) {
    const FormDefinition form = tinyForm();
    ReportOptions options;
    options.points = points;
    options.net = net;
    options.tests = tests;
    const ScoringPlan plan = scoringPlan(form, options);
    return analyze(form, lineLayout(form, {}), plan, fixtureLines("tiny-key.dat"),
                   QStringLiteral("tiny-key.dat"), fixtureLines("tiny.dat"),
                   QStringLiteral("tiny.dat"));
}

}  // namespace

// Question 3 stays in the list of questions although its key is blank, so there are four questions
// but a scoredCount of 3.
TEST(ReportStatistics, HandWorkedFiveStudentsFourQuestions) {
    const Analysis a = tinyAnalysis();
    // Without a booklet field all sheets fall into one group. The ASSERT guards the indexing that
    // follows.
    ASSERT_EQ(a.groups.size(), 1u);
    const GroupResult& g = a.groups[0];
    EXPECT_EQ(a.options, u"ABCD");
    ASSERT_EQ(a.questions.size(), 4u);
    EXPECT_EQ(g.scoredCount, 3);
    EXPECT_EQ(g.scores.count, 5);
    EXPECT_NEAR(g.scores.mean, 1.2, 1e-12);
    // The sorted scores are 0, 1, 1, 2, 2, so the middle one is 1.
    EXPECT_NEAR(g.scores.median, 1, 1e-12);
    // The spread divides by N, not N - 1: 2.8 / 5 = 0.56. With N - 1 it would be 0.7, and KR-20
    // and the discriminations would change with it.
    EXPECT_NEAR(g.scores.sd, std::sqrt(0.56), 1e-12);
    EXPECT_EQ(g.scores.lowest, 0);
    EXPECT_EQ(g.scores.highest, 2);
    ASSERT_TRUE(g.kr20);
    EXPECT_NEAR(*g.kr20, -3.0 / 14.0, 1e-12);
    ASSERT_TRUE(a.kr20);

    const struct {
        QChar key;
        Dropped dropped;
        // The counts, blanks and multiple marks of a question add up to the five sheets, for the
        // dropped question too: 1 + 1 + 1 + 1 + 1 blank.
        std::vector<int> counts;  // A B C D
        int blank, multiple;
        // These are the formulas above in closed form. For question 2, sqrt(0.24) / sqrt(0.56) is
        // sqrt(3/7) and 2 - 2/3 is 4/3.
        double difficulty, discrimination;
        bool flagged;
    } expected[] = {
        {u'A', Dropped::No, {1, 1, 1, 0}, 1, 1, 0.2, -0.1 / std::sqrt(0.56), true},
        {u'B', Dropped::No, {0, 2, 1, 0}, 1, 1, 0.4, 4.0 / 3 * std::sqrt(3.0 / 7), false},
        {u' ', Dropped::BlankKey, {1, 1, 1, 1}, 1, 0, 0, 0, false},
        {u'D', Dropped::No, {1, 0, 0, 3}, 1, 0, 0.6, 7.0 / 6 * std::sqrt(3.0 / 7), false},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        const QuestionResult& r = g.questions[i];
        const auto& e = expected[i];
        EXPECT_EQ(r.key, e.key);
        EXPECT_EQ(r.dropped, e.dropped);
        EXPECT_EQ(r.optionCounts, e.counts);
        EXPECT_EQ(r.blank, e.blank);
        EXPECT_EQ(r.multiple, e.multiple);
        EXPECT_EQ(r.other, 0);
        EXPECT_EQ(r.flagged, e.flagged);
        // A dropped question keeps its counts but has no difficulty or discrimination, so the loop
        // must leave before the values are dereferenced.
        if (e.dropped != Dropped::No) {
            EXPECT_FALSE(r.difficulty);
            EXPECT_FALSE(r.discrimination);
            continue;
        }
        ASSERT_TRUE(r.difficulty && r.discrimination);
        EXPECT_NEAR(*r.difficulty, e.difficulty, 1e-12);
        EXPECT_NEAR(*r.discrimination, e.discrimination, 1e-12);
    }
    // Ties the closed forms to the rounded figures of the hand calculation; index 2 is left out
    // because that question is dropped.
    EXPECT_NEAR(*g.questions[0].discrimination, -0.1336, 1e-4);
    EXPECT_NEAR(*g.questions[1].discrimination, 0.8729, 1e-4);
    EXPECT_NEAR(*g.questions[3].discrimination, 0.7638, 1e-4);

    const struct {
        const char* id;
        // The four numbers add up to 3, the scored questions. Student 102 left question 3 blank,
        // yet has no blanks here, because a dropped question is not counted.
        int right, wrong, blank, multiple;
    } students[] = {{"101", 2, 1, 0, 0},
                    {"102", 2, 0, 0, 1},
                    {"103", 1, 1, 1, 0},
                    {"104", 1, 1, 1, 0},
                    {"105", 0, 1, 1, 1}};
    ASSERT_EQ(a.students.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(students[i].id);
        const StudentResult& s = a.students[i];
        EXPECT_EQ(s.line, int(i + 1));
        EXPECT_EQ(s.id, QString::fromUtf8(students[i].id));
        EXPECT_TRUE(s.name.isEmpty());  // no --name: the name window is not read
        EXPECT_EQ(s.right, students[i].right);
        EXPECT_EQ(s.wrong, students[i].wrong);
        EXPECT_EQ(s.blank, students[i].blank);
        EXPECT_EQ(s.multiple, students[i].multiple);
        // Each right answer is worth one point here, so the score equals the rights.
        EXPECT_EQ(s.score, students[i].right);
    }

    // One bar a raw score 0..3.
    ASSERT_EQ(a.histogram.size(), 4u);
    // One student has 0, two have 1 and two have 2. The bar for 3 is kept although nobody reached
    // it.
    const int bars[] = {1, 2, 2, 0};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(a.histogram[i].count, bars[i]);
}

// Points scale the scores, never the item statistics or the reliability.
TEST(ReportStatistics, PointsScaleScoresOnly) {
    // At 2.5 points the mean is 1.2 * 2.5 = 3 and student 101's two rights make 5. KR-20 and the
    // discrimination must come out as with one point, so they have to be worked out on raw scores
    // or scaled consistently.
    const Analysis a = tinyAnalysis(2.5);
    const GroupResult& g = a.groups[0];
    EXPECT_NEAR(g.scores.mean, 3.0, 1e-12);
    EXPECT_NEAR(g.scores.sd, 2.5 * std::sqrt(0.56), 1e-12);
    EXPECT_NEAR(*g.kr20, -3.0 / 14.0, 1e-12);
    EXPECT_NEAR(*g.questions[1].discrimination, 4.0 / 3 * std::sqrt(3.0 / 7), 1e-12);
    EXPECT_EQ(a.students[0].score, 5.0);
    EXPECT_NEAR(a.scores.mean, 3.0, 1e-12);
}

// The same batch with the net rule (a wrong answer or a multiple mark takes a quarter of a
// right one) and two tests: "Baş" questions 1-2, "Son" 3-4 (question 3 dropped). A test's
// questions are correlated with that test's raw score:
//   101 C B . D  Baş 1 right 1 wrong -> 0.75   Son 1 right -> 1     net 1.75
//   102 * B . D  Baş 1 right 1 multiple 0.75   Son 1 right -> 1     net 1.75
//   103 B _ . D  Baş 1 wrong 1 blank  -0.25    Son 1 right -> 1     net 0.75
//   104 A C . _  Baş 1 right 1 wrong   0.75    Son 1 blank -> 0     net 0.75
//   105 _ * . A  Baş 1 blank 1 multiple -0.25  Son 1 wrong -> -0.25 net -0.5
// Question 1 against Baş (1 1 0 1 0, mean 0.6, variance 0.24), right only for 104:
// cov = 0.2 - 0.2 * 0.6 = 0.08, r = 0.08 / sqrt(0.16 * 0.24); against the rest (1 1 0 0 0)
// the covariance is -0.08. Baş's KR-20: 2 (1 - (0.16 + 0.24) / 0.24) = -4/3; Son has one
// question and none.
TEST(ReportNet, TestsAndNetScoresOfTheHandWorkedBatch) {
    const Analysis a = tinyAnalysis(1, 4, QStringLiteral("Baş:1-2,Son:3-4"));
    ASSERT_EQ(a.subjects.size(), 2u);
    EXPECT_EQ(a.subjects[0].span, u"1–2");
    const struct {
        double net;
        Counts bas, son;
    } students[] = {{1.75, {1, 1, 0, 0}, {1, 0, 0, 0}},
                    {1.75, {1, 0, 0, 1}, {1, 0, 0, 0}},
                    {0.75, {0, 1, 1, 0}, {1, 0, 0, 0}},
                    {0.75, {1, 1, 0, 0}, {0, 0, 1, 0}},
                    {-0.5, {0, 0, 1, 1}, {0, 1, 0, 0}}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        const StudentResult& s = a.students[i];
        EXPECT_EQ(s.net, students[i].net);
        for (std::size_t k = 0; k < 2; ++k) {
            const Counts& want = k == 0 ? students[i].bas : students[i].son;
            EXPECT_EQ(s.subjects[k].right, want.right);
            EXPECT_EQ(s.subjects[k].wrong, want.wrong);
            EXPECT_EQ(s.subjects[k].blank, want.blank);
            EXPECT_EQ(s.subjects[k].multiple, want.multiple);
        }
    }
    EXPECT_EQ(netOf(a.students[2].subjects[0], 4), -0.25);
    const GroupResult& g = a.groups[0];
    EXPECT_NEAR(g.net.mean, 0.9, 1e-12);
    EXPECT_NEAR(*g.questions[0].discrimination, 0.08 / std::sqrt(0.16 * 0.24), 1e-12);
    EXPECT_NEAR(*g.questions[0].restCorrelation, -0.08 / std::sqrt(0.16 * 0.24), 1e-12);
    EXPECT_NEAR(*g.questions[3].discrimination, 1.0, 1e-12);  // Son is question 4 alone
    EXPECT_FALSE(g.questions[3].restCorrelation);
    ASSERT_EQ(g.subjects.size(), 2u);
    EXPECT_EQ(g.subjects[0].scoredCount, 2);
    EXPECT_EQ(g.subjects[1].scoredCount, 1);
    EXPECT_NEAR(*g.subjects[0].kr20, -4.0 / 3, 1e-12);
    EXPECT_FALSE(g.subjects[1].kr20);
    EXPECT_NEAR(*g.kr20, -3.0 / 14.0, 1e-12);  // the whole exam as before
    EXPECT_NEAR(g.subjects[0].net.mean, (0.75 + 0.75 - 0.25 + 0.75 - 0.25) / 5, 1e-12);
}

// Ties share a rank, overall and in the class; the net rule's thirds tie exactly.
TEST(ReportNet, RanksAndPercentilesShareTies) {
    Analysis a;
    a.netDivisor = 3;
    const struct {
        int right, wrong;
        const char* klass;
        int rank;
        double percentile;
    } students[] = {
        // 11 - 4/3 and 10 - 1/3: the same net of 9 2/3, whatever floating point makes of it.
        {11, 4, "9-A", 1, 100 * (3 + 1.0) / 5}, {10, 1, "9-B", 1, 100 * (3 + 1.0) / 5},
        {9, 0, "9-A", 3, 100 * (2 + 0.5) / 5},  {3, 0, "9-B", 4, 100 * (1 + 0.5) / 5},
        {2, 3, "", 5, 100 * 0.5 / 5},
    };
    for (const auto& s : students) {
        StudentResult st;
        st.right = s.right;
        st.wrong = s.wrong;
        st.klass = QString::fromUtf8(s.klass);
        st.net = netOf({s.right, s.wrong, 0, 0}, 3);
        a.students.push_back(st);
    }
    rankStudents(a);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.students[i].rank, students[i].rank);
        EXPECT_NEAR(a.students[i].percentile, students[i].percentile, 1e-12);
    }
    // In each class of two: ranks 1 and 2, percentiles 75 and 25; none without a class.
    for (std::size_t i : {0u, 1u}) {
        EXPECT_EQ(a.students[i].classRank, 1);
        EXPECT_NEAR(a.students[i].classPercentile, 75, 1e-12);
    }
    for (std::size_t i : {2u, 3u}) {
        EXPECT_EQ(a.students[i].classRank, 2);
        EXPECT_NEAR(a.students[i].classPercentile, 25, 1e-12);
    }
    EXPECT_EQ(a.students[4].classRank, 0);
    // By class: 9-A, 9-B, then those without one; in each by net.
    EXPECT_EQ(studentOrder(a, true), (std::vector<int>{0, 2, 1, 3, 4}));
    EXPECT_EQ(studentOrder(a, false), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(classBefore(u"9-A"_qs, u"10-A"_qs));
    EXPECT_TRUE(classBefore(u"10-a"_qs, u"10-B"_qs));
    EXPECT_FALSE(classBefore(u"11-A"_qs, u"9-C"_qs));
}

// The last bar of a grouped histogram covers fewer scores and is drawn that much narrower;
// the count axis has ticks of 1, 2 or 5 times a power of ten.
TEST(ReportHistogram, LastBarHasItsTrueWidthAndTheAxisHasTicks) {
    Analysis a;
    a.histogram = {{0, 2, 5}, {3, 5, 12}, {6, 7, 1}};
    const QString svg = histogramSvg(a);
    QStringList widths, ticks;
    const QRegularExpression bar(QStringLiteral("class=\"bar\"[^>]* width=\"([0-9.]+)\""));
    for (auto m = bar.globalMatch(svg); m.hasNext();) widths << m.next().captured(1);
    const QRegularExpression tick(
        QStringLiteral("class=\"tick\"[^>]*/>\n<text[^>]*>([0-9]+)</text>"));
    for (auto m = tick.globalMatch(svg); m.hasNext();) ticks << m.next().captured(1);
    // 660 points for eight scores: 82.5 a score, bars 80 % of their slot.
    EXPECT_EQ(widths, (QStringList{u"198.0"_qs, u"198.0"_qs, u"132.0"_qs}));
    EXPECT_EQ(ticks, (QStringList{u"0"_qs, u"5"_qs, u"10"_qs, u"15"_qs}));
}

TEST(ReportStatistics, UndefinedFiguresAreNotNumbers) {
    EXPECT_FALSE(kr20({0.5}, 0.25));                       // one question
    EXPECT_FALSE(kr20({0.5, 0.5}, 0.0));                   // scores that do not vary
    for (const ItemSums& none : {ItemSums{4, 4, 0, 8},     // everyone right
                                 ItemSums{4, 0, 0, 8},     // no one right
                                 ItemSums{4, 2, 0, 0}}) {  // the scores do not vary
        EXPECT_FALSE(itemTotal(none));
        EXPECT_FALSE(itemRest(none));
    }
    // A test of this one question: it is the whole score, and its rest does not vary.
    const ItemSums alone{2, 1, 0.5, 0.5};
    EXPECT_NEAR(itemTotal(alone).value_or(0), 1.0, 1e-12);
    EXPECT_FALSE(itemRest(alone));
    const Summary s = summarize({4, 1, 3, 2});
    EXPECT_EQ(s.median, 2.5);
    EXPECT_EQ(s.mean, 2.5);
    EXPECT_NEAR(s.sd, std::sqrt(1.25), 1e-12);
    EXPECT_EQ(summarize({}).count, 0);
}

// Kelley's 27 % groups: 27 % of N rounded, halves up, the scores tied at the cut sharing
// the places that are left.
TEST(ReportStatistics, UpperAndLowerGroupsShareTheirCut) {
    const struct {
        const char* name;
        std::vector<int> scores;
        int size;
        std::vector<double> upper, lower;
    } cases[] = {
        {"no ties, N = 4: one each", {3, 9, 5, 7}, 1, {0, 1, 0, 0}, {1, 0, 0, 0}},
        {"two tied at the cut share it", {2, 2, 1, 1, 0}, 1, {0.5, 0.5, 0, 0, 0}, {0, 0, 0, 0, 1}},
        {"everyone level", {4, 4, 4, 4}, 1, {0.25, 0.25, 0.25, 0.25}, {0.25, 0.25, 0.25, 0.25}},
        {"one score: no groups", {3}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ExtremeGroup up = extremeGroup(c.scores, true), down = extremeGroup(c.scores, false);
        EXPECT_EQ(up.size, c.size);
        EXPECT_EQ(down.size, c.size);
        double sum = 0;
        for (double w : down.weights) sum += w;
        EXPECT_NEAR(sum, c.size, 1e-12);
        if (!c.upper.empty()) {
            EXPECT_EQ(up.weights, c.upper);
            EXPECT_EQ(down.weights, c.lower);
        }
    }
    // N = 50: 13.5 places, rounded up to 14; the ten zeros are in, the sixteen ones share
    // the four places left.
    std::vector<int> v(50, 5);
    for (int i = 0; i < 10; ++i) v[static_cast<std::size_t>(i)] = 0;
    for (int i = 10; i < 26; ++i) v[static_cast<std::size_t>(i)] = 1;
    const ExtremeGroup down = extremeGroup(v, false);
    EXPECT_EQ(down.size, 14);
    EXPECT_EQ(down.weights[0], 1.0);
    EXPECT_EQ(down.weights[10], 0.25);
    EXPECT_EQ(down.weights[26], 0.0);
}

// The layout of every sample form fits the data-file lines the deck generator makes of its
// answer set, label windows (whose texts are longer than their fields) and binary numbers
// among them; a separator stands between every two fields.
TEST(ReportLayout, FitsTheLinesOfEverySampleForm) {
    for (const char* name : {"sinav", "anket", "deneme", "kurs"}) {
        SCOPED_TRACE(name);
        const QString form = QString::fromUtf8(name);
        const auto def = readFormDefinition(QStringLiteral(VARNEL_SOURCE_DIR "/samples/") + form +
                                            QStringLiteral(".fmt"));
        const auto answers = readTextLines(QStringLiteral(VARNEL_SOURCE_DIR "/samples/answers/") +
                                           form + QStringLiteral(".txt"));
        ASSERT_TRUE(def && answers);
        const sim::AnswerParse parsed = sim::parseAnswerSheets(*answers);
        ASSERT_TRUE(parsed.batch) << parsed.error.toStdString();
        sim::GeneratorOptions generator;
        // Whether the paper is double-sided follows from the form: it has a back when its
        // FirstBackWindow is above zero.
        generator.doubleSidedPaper = def->FirstBackWindow > 0;
        const sim::GeneratedBatch batch = sim::generateBatch(*def, *parsed.batch, generator);
        ASSERT_TRUE(batch.ok()) << batch.error.toStdString();
        // Without any lines the loop below would pass without having checked anything.
        ASSERT_FALSE(batch.dataLines.isEmpty());
        const LineLayout layout = lineLayout(*def, {});
        for (const QString& line : batch.dataLines)
            EXPECT_FALSE(lineMismatch(layout, line)) << line.toStdString();
    }
    // The fields of the tiny form are 3, 5 and 4 wide, 12 in all. Two separators of two characters
    // make it 16.
    const FormDefinition form = tinyForm();
    const LineLayout layout = lineLayout(form, QStringLiteral("||"));
    EXPECT_EQ(layout.length, 16);
    // Fields count from one. Field 2 starts after 3 + 2 characters and keeps its trailing blank.
    EXPECT_EQ(layout.field(u"101||AYSE ||CBAD", 2), u"AYSE ");
    EXPECT_FALSE(lineMismatch(layout, u"101||AYSE ||CBAD"));
    // This line has the right length of 16, so the check of the separators has to find the fault;
    // the next line is one short and is refused by its length.
    EXPECT_EQ(lineMismatch(layout, u"101||AYSE |;CBAD").value_or(QString()),
              u"2. alandan sonra ayraç \"||\" yok");
    EXPECT_EQ(lineMismatch(layout, u"101||AYSE ||CBA").value_or(QString()),
              u"15 karakter; bu formun satırı 16 karakter");
}

// The choice of scored windows: the answer windows by default, never the fields that name
// a student; fields the form does not have are refused with the form's fields listed.
TEST(ReportPlan, ScoredWindowsAndFieldNames) {
    const auto sinav = readFormDefinition(QStringLiteral(VARNEL_SOURCE_DIR "/samples/sinav.fmt"));
    ASSERT_TRUE(sinav);
    ReportOptions o;
    ScoringPlan plan = scoringPlan(*sinav, o);
    EXPECT_EQ(plan.scoredWindows, (std::vector<int>{5, 6}));  // not the booklet, class, name
    EXPECT_EQ(plan.idWindow, 1);                              // the key field
    // The blanks around the name must not matter: it still finds window 2.
    o.booklet = QStringLiteral(" Kitapçık Türü ");
    o.name = QStringLiteral("Adı Soyadı");
    // A list given by the user replaces the default windows 5 and 6 instead of adding to them.
    o.score = QStringList{QStringLiteral("Cevaplar 21-40")};
    plan = scoringPlan(*sinav, o);
    EXPECT_EQ(plan.scoredWindows, std::vector<int>{6});
    EXPECT_EQ(plan.bookletWindow, 2);
    EXPECT_EQ(plan.nameWindow, 4);

    // Each refused name is a part of a real field name, such as "No" in "Öğrenci No", so a field
    // has to be named in full.
    const struct {
        const char* option;
        void (*set)(ReportOptions&);
        const char* message;
    } refused[] = {
        {"--score", [](ReportOptions& r) { r.score = QStringList{QStringLiteral("Cevap")}; },
         "--score: formda \"Cevap\" alanı yok. Formun alanları: \"Öğrenci No\", \"Kitapçık "
         "Türü\", \"Şube\", \"Adı Soyadı\", \"Cevaplar 1-20\", \"Cevaplar 21-40\"."},
        {"--id", [](ReportOptions& r) { r.id = QStringLiteral("No"); },
         "--id: formda \"No\" alanı yok."},
        {"--booklet", [](ReportOptions& r) { r.booklet = QStringLiteral("Kitapçık"); },
         "--booklet: formda \"Kitapçık\" alanı yok."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.option);
        ReportOptions bad;
        c.set(bad);
        try {
            scoringPlan(*sinav, bad);
            // Reached only when scoringPlan did not throw; without it an accepted name would pass
            // unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const ReportError& e) {
            // The last full stop is cut off and just the beginning compared, so the short
            // expectations leave open what follows "yok".
            EXPECT_TRUE(e.message.startsWith(QString::fromUtf8(c.message).chopped(1)))
                << e.message.toStdString();
        }
    }
    const auto anket = readFormDefinition(QStringLiteral(VARNEL_SOURCE_DIR "/samples/anket.fmt"));
    ReportOptions labels;
    labels.score = QStringList{QStringLiteral("Memnuniyet")};
    EXPECT_THROW(scoringPlan(*anket, labels), ReportError);
    EXPECT_THROW(scoringPlan(*anket, ReportOptions{}), ReportError);  // no answer window
}
