/*
 * Scores the sheets of a batch against one key or one key per booklet, then computes the figures
 * of each question, test and group. analyze first numbers the questions, then checks keys, data
 * lines and booklets in that order, throwing before a single sheet is scored. The scoring loop
 * fills the students and, beside them, a table of right/wrong flags with one row a student in the
 * same order. groupFigures reads that table for the students of one key, so it must run after the
 * last sheet is scored. Faults are gathered in LineFaults and thrown together at the end of each
 * check.
 */
#include "report/analysis.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>

#include "report/report_error.h"

namespace varnel::report {

namespace {

// A histogram of at most this many bars; one bar a raw score while they fit.
constexpr int kMaxBars = 30;
// Sets the bar width, not the exact number of bars: the width is rounded up, so there may be
// fewer.
constexpr int kGroupedBars = 20;

// An empty symbol in the form definition gives the fallback; of a longer one just the first
// character counts.
QChar firstOf(const QString& symbol, QChar fallback) {
    return symbol.isEmpty() ? fallback : symbol[0];
}

QString lineError(const QString& file, int line, const QString& why) {
    // One arg() call, so that a "%1" in the file's name is not taken for a place holder.
    return QStringLiteral("%1, %2. satır: %3.").arg(file, QString::number(line), why);
}

// Every line at fault in one message: one line as it stands, several counted and listed up
// to a cap, and what to do after them.
struct LineFaults {
    // The first four members are set by position where the struct is built, so their order
    // matters.
    QString file;
    QString noun;  // what is counted: "hatalı satır"
    std::vector<QString> lines;
    QString advice;

    // Counts the fault even when the list is full, so that the message can give the true total.
    void add(int line, const QString& why) {
        if (lines.size() < static_cast<std::size_t>(kListedLines))
            lines.push_back(lineError(file, line, why));
        ++count;
    }
    void throwIfAny() const {
        // Does nothing without faults, so callers run it unconditionally after each check.
        if (count == 0) return;
        QString text;
        // A single fault needs no heading, as lineError already names the file in it.
        if (count > 1)
            text =
                QStringLiteral("%1 dosyasında %2 %3 var%4:\n")
                    .arg(file, QString::number(count), noun,
                         count > kListedLines ? QStringLiteral("; ilk %1 tanesi").arg(kListedLines)
                                              : QString());
        for (std::size_t i = 0; i < lines.size(); ++i)
            text += (i ? QStringLiteral("\n") : QString()) + lines[i];
        // With 23 faults, 20 are listed and this line says that 3 more follow.
        if (count > kListedLines)
            text += QStringLiteral("\n… ve %1 tane daha.").arg(count - kListedLines);
        if (!advice.isEmpty()) text += u'\n' + advice;
        throw ReportError{text};
    }
    // Stands last so that the four-value initialisers leave it at 0.
    int count = 0;
};

// A space counts as blank whatever blank symbol the form has; with "-" as the symbol both "-" and
// " " are blank.
struct Symbols {
    QChar blank, multiple;
    bool isBlank(QChar c) const { return c == blank || c == u' '; }
};

// The answer letters of the scored windows: their character sets, without the symbols.
QString answerLetters(const FormDefinition& form, const ScoringPlan& plan, const Symbols& s) {
    // Letters keep the order in which they first appear: windows with "ABCD" and "ABCDE" give
    // "ABCDE". The position of a letter here is its index in each question's optionCounts.
    QString letters;
    for (int w : plan.scoredWindows)
        for (QChar c : form.window(w).Cozx)
            if (!letters.contains(c) && !s.isBlank(c) && c != s.multiple) letters += c;
    return letters;
}

// For messages: "ABCD" becomes "A, B, C, D".
QString lettersOf(const QString& characters) {
    QStringList out;
    for (QChar c : characters) out << QString(c);
    return out.join(QStringLiteral(", "));
}

// Builds the group of one key line with an entry for each question, dropped ones included, so that
// indexes match Analysis::questions. Characters are read by position, so the line must have passed
// lineMismatch before. Faults go to the caller's list and do not stop the loop.
GroupResult keyGroup(const NumberedLine& key, const FormDefinition& form, const LineLayout& layout,
                     const ScoringPlan& plan, const std::vector<Question>& questions,
                     const Symbols& s, qsizetype letterCount, LineFaults& faults) {
    GroupResult g;
    g.keyLine = key.number;
    if (plan.bookletWindow > 0)
        g.booklet = layout.field(key.text, plan.bookletWindow).trimmed().toString();
    // A blank or multiple mark in the key drops the question for this group only; another
    // booklet's key may still score it.
    for (const Question& q : questions) {
        QuestionResult r;
        r.key = layout.field(key.text, q.window)[q.position - 1];
        const WindowDef& w = form.window(q.window);
        if (s.isBlank(r.key)) {
            r.dropped = Dropped::BlankKey;
        } else if (r.key == s.multiple) {
            r.dropped = Dropped::MultipleKey;
        } else {
            // A key of 40 positions with 2 blanks and 1 multiple mark gives a scoredCount of 37.
            ++g.scoredCount;
            // A letter the window cannot give would mark every student wrong.
            if (!w.Cozx.contains(r.key))
                faults.add(
                    key.number,
                    QStringLiteral("%1. sorunun (%2 / %3) anahtarı \"%4\"; bu alanın "
                                   "cevapları %5")
                        .arg(QString::number(q.number), w.FieldName.trimmed(),
                             QString::number(q.position), QString(r.key), lettersOf(w.Cozx)));
        }
        // Sized for dropped questions too, since the scoring loop counts the marked letters of
        // those as well.
        r.optionCounts.assign(static_cast<std::size_t>(letterCount), 0);
        g.questions.push_back(std::move(r));
    }
    if (g.scoredCount == 0)
        faults.add(key.number,
                   QStringLiteral("cevap anahtarında puanlanacak soru yok (bütün cevaplar boş)"));
    return g;
}

std::vector<HistogramBin> histogramOf(const std::vector<StudentResult>& students, int maxRights) {
    // Scores run from 0 to maxRights, which makes maxRights + 1 values. Up to 29 rights each score
    // has its own bar; with 40 rights the width is ceil(41 / 20) = 3.
    const int width = maxRights + 1 <= kMaxBars
                          ? 1
                          : static_cast<int>(std::ceil((maxRights + 1) / double(kGroupedBars)));
    std::vector<HistogramBin> bins;
    // The last bar is cut at maxRights: with 40 rights and width 3 the bars are 0-2, 3-5 and so on
    // up to 39-40.
    for (int from = 0; from <= maxRights; from += width)
        bins.push_back({from, std::min(maxRights, from + width - 1), 0});
    // Integer division finds the bar: 17 rights at width 3 fall into bar 5, which covers 15-17.
    for (const StudentResult& st : students)
        ++bins[static_cast<std::size_t>(std::min(st.right, maxRights) / width)].count;
    return bins;
}

enum class BookletMark { Letter, Blank, Multiple };

// One multiple symbol decides the whole field, even beside letters. Otherwise one character that
// is not blank makes it a Letter, and an empty field is Blank.
BookletMark markOf(QStringView field, const Symbols& s) {
    bool any = false;
    for (QChar c : field) {
        if (c == s.multiple) return BookletMark::Multiple;
        any = any || !s.isBlank(c);
    }
    return any ? BookletMark::Letter : BookletMark::Blank;
}

// The raw score on scale k: 0 the whole exam, k > 0 the test k - 1.
int rawOn(const StudentResult& st, std::size_t k) {
    return k == 0 ? st.right : st.subjects[k - 1].right;
}

// The whole exam's net was stored when the sheet was scored; a test's net is worked out here from
// its counts.
double netOn(const StudentResult& st, std::size_t k, int divisor) {
    if (k == 0) return st.net;
    return netOf(st.subjects[k - 1], divisor);
}

// The item figures and the summaries of one key's students.
void groupFigures(GroupResult& g, const std::vector<int>& members,
                  const std::vector<StudentResult>& students,
                  const std::vector<std::uint8_t>& right, const Analysis& a,
                  const ScoringPlan& plan) {
    // `members` holds indexes into `students`, and `right` has n flags for each student in that
    // same order. Scale 0 is the whole exam and scale k the test k - 1, hence one scale more than
    // there are tests.
    const std::size_t n = a.questions.size();
    const std::size_t scales = a.subjects.size() + 1;
    const std::size_t count = members.size();
    // A question is measured against the raw score of its own test; one in no test has subject -1
    // and so falls on scale 0, the whole exam.
    const auto scaleOf = [&](std::size_t i) {
        return static_cast<std::size_t>(a.questions[i].subject + 1);
    };

    // Per scale: the mean raw score, each student's deviation from it, the 27 % groups.
    std::vector<double> mean(scales, 0), squares(scales, 0);
    // The inner vectors are indexed by the place j within `members`, not by the student's index.
    std::vector<std::vector<double>> deviation(scales), upper(scales), lower(scales);
    std::vector<int> upperSize(scales, 0), lowerSize(scales, 0);
    for (std::size_t k = 0; k < scales; ++k) {
        std::vector<int> raw;
        raw.reserve(count);
        // Filled in the order of `members`, which is what lets deviations and weights be looked up
        // by j below.
        for (int m : members) raw.push_back(rawOn(students[static_cast<std::size_t>(m)], k));
        double sum = 0;
        for (int v : raw) sum += v;
        // A key that no sheet uses has no members; the mean is then 0 instead of a division by
        // zero.
        mean[k] = count ? sum / double(count) : 0;
        deviation[k].reserve(count);
        for (int v : raw) {
            deviation[k].push_back(v - mean[k]);
            // Kept as a sum, not a variance. Raw scores 3, 1 and 2 have the mean 2 and the
            // deviations 1, -1 and 0, so the sum is 2.
            squares[k] += (v - mean[k]) * (v - mean[k]);
        }
        ExtremeGroup up = extremeGroup(raw, true), down = extremeGroup(raw, false);
        upperSize[k] = up.size;
        lowerSize[k] = down.size;
        upper[k] = std::move(up.weights);
        lower[k] = std::move(down.weights);
    }

    std::vector<double> upperRight(n, 0), lowerRight(n, 0);
    for (std::size_t j = 0; j < count; ++j) {
        // Start of this student's row: student 3 with 40 questions begins at flag 120.
        const std::uint8_t* flags = right.data() + static_cast<std::size_t>(members[j]) * n;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = scaleOf(i);
            ItemSums& sums = g.questions[i].sums;
            ++sums.count;
            // Wrong answers add nothing from here on, yet they have been counted above, so the
            // share right is taken over all members.
            if (!flags[i]) continue;
            ++sums.right;
            // For an item scored 0 or 1, the products with the score deviations reduce to the
            // deviations of those who were right. With deviations 1, -1 and 0 and the first and
            // third student right, the sum is 1.
            sums.rightDeviations += deviation[k][j];
            // A right answer adds the student's weight in each 27 % group, not a plain 1, so these
            // are weighted counts.
            if (upperSize[k] > 0) {
                upperRight[i] += upper[k][j];
                lowerRight[i] += lower[k][j];
            }
        }
    }

    // Shares right of the questions that count, per scale, as input for kr20.
    std::vector<std::vector<double>> shares(scales);
    for (std::size_t i = 0; i < n; ++i) {
        QuestionResult& r = g.questions[i];
        const std::size_t k = scaleOf(i);
        // The same value for all questions of a scale. It is set before the test below, so dropped
        // questions carry it too.
        r.sums.squares = squares[k];
        // A dropped question, or one without students, keeps its optionals empty and is not
        // flagged.
        if (r.dropped != Dropped::No || r.sums.count == 0) continue;
        // 18 right among 24 students give 0.75.
        r.difficulty = double(r.sums.right) / r.sums.count;
        // A question in a test goes into two lists, the whole exam's and its test's; one in no
        // test only into the first.
        shares[0].push_back(*r.difficulty);
        if (k > 0) shares[k].push_back(*r.difficulty);
        r.discrimination = itemTotal(r.sums);
        r.restCorrelation = itemRest(r.sums);
        if (upperSize[k] > 0) {
            // Weighted rights of 6 and 2 in groups of size 8 give 0.75 and 0.25, hence an
            // upper-lower difference of 0.5.
            r.upperShare = upperRight[i] / upperSize[k];
            r.lowerShare = lowerRight[i] / lowerSize[k];
            r.upperLower = *r.upperShare - *r.lowerShare;
        }
        // Picks the one figure the plan flags by; the other figures are computed and reported all
        // the same.
        const std::optional<double>& by =
            plan.flaggedBy == Discrimination::ItemRest     ? r.restCorrelation
            : plan.flaggedBy == Discrimination::UpperLower ? r.upperLower
                                                           : r.discrimination;
        // A missing figure flags the question as well; it is tested first because an empty
        // optional must not be read.
        r.flagged = !by || *by < kLowDiscrimination;
    }
    // Summarizes one scale over the members. `points` multiplies raw scores only and is ignored
    // for nets.
    const auto summaries = [&](std::size_t k, double points, bool net) {
        std::vector<double> values;
        values.reserve(count);
        for (int m : members) {
            const StudentResult& st = students[static_cast<std::size_t>(m)];
            values.push_back(net ? netOn(st, k, a.netDivisor) : rawOn(st, k) * points);
        }
        return summarize(std::move(values));
    };
    g.scores = summaries(0, plan.points, false);
    if (a.netDivisor > 0) g.net = summaries(0, 1, true);
    // squares / count is the variance over all members, not the sample variance: a sum of 2 over 3
    // students gives 0.67. Shares and variance must come from the same scale.
    if (count > 0) g.kr20 = kr20(shares[0], squares[0] / double(count));
    for (std::size_t k = 1; k < scales; ++k) {
        ScaleResult s;
        // A test's scoredCount may differ between groups, since each key drops its own questions.
        for (int q : a.subjects[k - 1].questions)
            if (g.questions[static_cast<std::size_t>(q)].dropped == Dropped::No) ++s.scoredCount;
        s.raw = summaries(k, 1, false);
        if (a.netDivisor > 0) s.net = summaries(k, 1, true);
        if (count > 0) s.kr20 = kr20(shares[k], squares[k] / double(count));
        g.subjects.push_back(s);
    }
}

}  // namespace

// 30 right, 6 wrong and 2 multiple with divisor 4 give 30 - 8 / 4 = 28. The cast keeps fractions:
// 7 faults cancel 1.75 rights, not 1.
double netOf(const Counts& c, int divisor) {
    return divisor > 0 ? c.right - double(c.wrong + c.multiple) / divisor : 0;
}

// Needs at least one key line, as sheets that are not told apart by booklet all go to group 0. The
// order of the checks matters: positions are read from a line only after lineMismatch has accepted
// it.
Analysis analyze(const FormDefinition& form, const LineLayout& layout, const ScoringPlan& plan,
                 const std::vector<NumberedLine>& keys, const QString& keyName,
                 const std::vector<NumberedLine>& data, const QString& dataName) {
    Analysis a;
    a.points = plan.points;
    a.netDivisor = plan.net;
    const Symbols s{firstOf(form.BlankSymbol, u' '), firstOf(form.MultiMarkSymbol, u'*')};
    a.blankSymbol = s.blank;
    a.multipleSymbol = s.multiple;
    // Window numbers start at 1 and the layout's vectors at 0, hence w - 1. Numbers run on through
    // the windows: after one of width 20, the next begins with question 21, at index 20.
    for (int w : plan.scoredWindows)
        for (int p = 1; p <= layout.width[static_cast<std::size_t>(w - 1)]; ++p)
            a.questions.push_back({static_cast<int>(a.questions.size()) + 1, w, p});
    a.options = answerLetters(form, plan, s);
    if (!plan.tests.trimmed().isEmpty()) {
        a.subjects = subjectsOf(plan.tests, form, a.questions);
        for (std::size_t k = 0; k < a.subjects.size(); ++k)
            for (int q : a.subjects[k].questions)
                a.questions[static_cast<std::size_t>(q)].subject = static_cast<int>(k);
    }
    const std::size_t n = a.questions.size();
    const std::size_t subjectCount = a.subjects.size();

    // The keys, one group each; a booklet names one key only.
    const bool grouped = plan.bookletWindow > 0 && (keys.size() > 1 || plan.bookletNamed);
    // Booklet to index in Analysis::groups. Without grouping the booklet is cleared to an empty
    // string, so a second key line collides with the first and is reported as a duplicate.
    QHash<QString, int> groupOf;
    LineFaults keyFaults{keyName, QStringLiteral("hata"), {}, {}};
    for (const NumberedLine& key : keys) {
        // Thrown at once instead of collected, because keyGroup could not read the answers of such
        // a line by position.
        if (const auto why = lineMismatch(layout, key.text))
            throw ReportError{QStringLiteral("Cevap anahtarı bu formun değil: ") +
                              lineError(keyName, key.number, *why)};
        GroupResult g =
            keyGroup(key, form, layout, plan, a.questions, s, a.options.size(), keyFaults);
        if (!grouped) g.booklet.clear();
        if (grouped && g.booklet.isEmpty())
            keyFaults.add(key.number, QStringLiteral("anahtarın kitapçık alanı boş"));
        else if (groupOf.contains(g.booklet))
            keyFaults.add(key.number,
                          QStringLiteral("\"%1\" kitapçığının ikinci anahtarı").arg(g.booklet));
        groupOf.insert(g.booklet, static_cast<int>(a.groups.size()));
        // Keys may drop different numbers of questions; the largest count sets the range of the
        // common histogram.
        a.maxScoredCount = std::max(a.maxScoredCount, g.scoredCount);
        a.groups.push_back(std::move(g));
    }
    // Nothing below sees a duplicate or empty booklet among grouped keys, as this ends the run
    // first.
    keyFaults.throwIfAny();
    if (!plan.bookletDefault.isEmpty() && !grouped)
        throw ReportError{
            QStringLiteral("--booklet-default kitapçık anahtarlarıyla kullanılır: "
                           "--booklet ALAN ve her kitapçığın anahtar satırı.")};
    // Makes sure that the later lookup of the default booklet finds a group; QHash::value would
    // otherwise return 0, the first key's group.
    if (!plan.bookletDefault.isEmpty() && !groupOf.contains(plan.bookletDefault)) {
        QStringList booklets;
        for (const GroupResult& g : a.groups)
            if (!g.booklet.isEmpty()) booklets << g.booklet;
        throw ReportError{
            QStringLiteral("--booklet-default \"%1\": cevap anahtarı dosyasında bu "
                           "kitapçığın anahtarı yok%2.")
                .arg(plan.bookletDefault, booklets.isEmpty()
                                              ? QString()
                                              : QStringLiteral(" (anahtarı olan kitapçıklar: %1)")
                                                    .arg(booklets.join(QStringLiteral(", "))))};
    }

    // Every line of the wrong layout, then, with one key, the booklets the sheets name.
    LineFaults lineFaults{dataName, QStringLiteral("hatalı satır"), {}, {}};
    // An ordered map, so that the message lists the booklets by letter.
    std::map<QString, int> lettersSeen;  // booklet letter -> sheets
    for (const NumberedLine& line : data) {
        if (const auto why = lineMismatch(layout, line.text)) {
            // Collected so that the user sees the bad lines together; `continue` keeps the booklet
            // field of such a line from being read.
            lineFaults.add(line.number, *why);
            continue;
        }
        if (plan.bookletWindow > 0 && keys.size() == 1) {
            const QStringView field = layout.field(line.text, plan.bookletWindow);
            // Blank and multiple marks say nothing about which booklets were used and are left out
            // here.
            if (markOf(field, s) == BookletMark::Letter) ++lettersSeen[field.trimmed().toString()];
        }
    }
    lineFaults.throwIfAny();
    if (plan.bookletWindow > 0 && keys.size() == 1) {
        const QString keyBooklet =
            layout.field(keys.front().text, plan.bookletWindow).trimmed().toString();
        std::map<QString, int> letters = lettersSeen;
        // Adds the key's own booklet with 0 sheets if no sheet named it; emplace leaves an
        // existing count alone. With key A and 25 sheets marked B the map holds two letters, so
        // the batch is refused. A blank key booklet adds nothing.
        if (!keyBooklet.isEmpty() && markOf(keyBooklet, s) == BookletMark::Letter)
            letters.emplace(keyBooklet, 0);
        if (letters.size() > 1) {
            QStringList found;
            for (const auto& [letter, sheets] : letters)
                found << QStringLiteral("%1 (%2 kağıt)").arg(letter).arg(sheets);
            throw ReportError{
                QStringLiteral("Kağıtlarda birden çok kitapçık var: %1; cevap anahtarı dosyası "
                               "%2 tek anahtar satırı tutuyor%3. Bir kitapçık başka kitapçığın "
                               "anahtarıyla puanlanmaz: her kitapçığın anahtar kağıdını okutup "
                               "aynı dosyaya ekleyin.")
                    .arg(found.join(QStringLiteral(", ")), keyName,
                         keyBooklet.isEmpty() ? QString()
                                              : QStringLiteral(" (%1 kitapçığı)").arg(keyBooklet))};
        }
    }

    // Each sheet's key: its booklet's, the default booklet's, or none (skipped).
    const QString idCaption =
        plan.idWindow > 0 ? form.window(plan.idWindow).FieldName.trimmed() : QString();
    // Appended to a fault so that the sheet can be found by its id; gives nothing when the plan
    // has no id window.
    const auto sheetName = [&](const NumberedLine& line) {
        if (plan.idWindow == 0) return QString();
        const QString id = layout.field(line.text, plan.idWindow).trimmed().toString();
        return QStringLiteral(" (%1 %2)").arg(idCaption, id.isEmpty() ? QStringLiteral("boş") : id);
    };
    // Index into Analysis::groups for each data line; -1 marks a sheet to leave out. The initial 0
    // already suits a batch with one common key.
    std::vector<int> groupOfLine(data.size(), 0);
    std::vector<bool> assumed(data.size(), false);
    LineFaults bookletFaults{dataName, QStringLiteral("puanlanamayan kağıt"), {}, {}};
    bookletFaults.advice = QStringLiteral(
        "Kağıdın kitapçığını düzeltip yeniden okutun ya da kitapçığın anahtarını ekleyin. "
        "--booklet-default HARF boş ve çoklu işaretli kitapçıkları o kitapçığın anahtarıyla "
        "puanlar; --skip-unknown-booklet bu kağıtları puanlamadan listeler.");
    // The loop does not run at all when sheets are not grouped.
    for (std::size_t k = 0; grouped && k < data.size(); ++k) {
        const NumberedLine& line = data[k];
        const QStringView field = layout.field(line.text, plan.bookletWindow);
        const BookletMark mark = markOf(field, s);
        const QString booklet = field.trimmed().toString();
        // A clear letter without a key falls through to the reasons below and never takes the
        // default booklet: with keys for A and B, a sheet marked C is skipped or reported.
        if (mark == BookletMark::Letter) {
            if (const auto found = groupOf.constFind(booklet); found != groupOf.constEnd()) {
                groupOfLine[k] = *found;
                continue;
            }
        } else if (!plan.bookletDefault.isEmpty()) {
            groupOfLine[k] = groupOf.value(plan.bookletDefault);
            assumed[k] = true;
        }
        const QString why =
            mark == BookletMark::Blank ? QStringLiteral("kitapçık işaretlenmemiş")
            : mark == BookletMark::Multiple
                ? QStringLiteral("kitapçık alanında birden çok işaret var")
                : QStringLiteral("\"%1\" kitapçığının cevap anahtarı yok").arg(booklet);
        // Filled by position, so the order must follow the members of BookletNote. The field is
        // kept untrimmed, as it was read.
        BookletNote note{line.number,
                         plan.idWindow > 0
                             ? layout.field(line.text, plan.idWindow).trimmed().toString()
                             : QString(),
                         field.toString(),
                         why,
                         !assumed[k],
                         assumed[k] ? plan.bookletDefault : QString()};
        // Three outcomes: scored as the default booklet with a note, skipped with a note, or
        // collected as a fault that stops the run.
        if (assumed[k]) {
            a.bookletNotes.push_back(note);
        } else if (plan.skipUnknownBooklet) {
            groupOfLine[k] = -1;
            a.bookletNotes.push_back(note);
        } else {
            bookletFaults.add(line.number, why + sheetName(line));
        }
    }
    bookletFaults.throwIfAny();

    // Every answer letter's column, found by a table instead of a search per character.
    std::vector<qint16> column(65536, -1);
    // A QChar is one 16-bit unit, so the table has a slot for each possible character. Those that
    // are no answer letter keep -1 and are counted as `other`.
    for (qsizetype i = 0; i < a.options.size(); ++i)
        column[a.options[i].unicode()] = static_cast<qint16>(i);

    std::vector<std::uint8_t> right;  // students x questions: 1 where the student was right
    right.reserve(data.size() * n);
    a.students.reserve(data.size());
    for (std::size_t k = 0; k < data.size(); ++k) {
        // A skipped sheet gets neither a student nor a row of flags, which keeps the two in step.
        if (groupOfLine[k] < 0) continue;
        const NumberedLine& line = data[k];
        StudentResult st;
        st.line = line.number;
        st.group = groupOfLine[k];
        st.bookletAssumed = assumed[k];
        if (plan.idWindow > 0) st.id = layout.field(line.text, plan.idWindow).trimmed().toString();
        if (plan.nameWindow > 0)
            st.name = layout.field(line.text, plan.nameWindow).trimmed().toString();
        if (plan.classWindow > 0)
            st.klass = layout.field(line.text, plan.classWindow).trimmed().toString();
        if (grouped) st.booklet = a.groups[static_cast<std::size_t>(st.group)].booklet;
        st.subjects.resize(subjectCount);
        st.answers.resize(static_cast<qsizetype>(n));
        // The string must already have its full length n here; the loop fills each position once.
        QChar* answers = st.answers.data();  // written in place, without a check a character
        GroupResult& g = a.groups[static_cast<std::size_t>(st.group)];
        for (std::size_t i = 0; i < n; ++i) {
            const Question& q = a.questions[i];
            QuestionResult& r = g.questions[i];
            const QChar c =
                line.text[layout.start[static_cast<std::size_t>(q.window - 1)] + q.position - 1];
            answers[i] = c;
            // Blank is tested first and excludes multiple, so a character falls into exactly one
            // of the counts below.
            const bool blank = s.isBlank(c);
            const bool multiple = !blank && c == s.multiple;
            // These counts describe what was marked and are kept for dropped questions too, unlike
            // the student's totals further down.
            if (blank)
                ++r.blank;
            else if (multiple)
                ++r.multiple;
            else if (const qint16 col = column[c.unicode()]; col >= 0)
                ++r.optionCounts[static_cast<std::size_t>(col)];
            else
                ++r.other;
            bool isRight = false;
            if (r.dropped == Dropped::No) {
                // A key that is not dropped is neither blank nor multiple, so a match is always a
                // real letter.
                isRight = c == r.key;
                Counts none;
                // A question in no test writes into the throwaway `none`, which spares each branch
                // a check.
                Counts& sub =
                    q.subject >= 0 ? st.subjects[static_cast<std::size_t>(q.subject)] : none;
                if (isRight) {
                    ++st.right;
                    ++sub.right;
                } else if (blank) {
                    ++st.blank;
                    ++sub.blank;
                } else if (multiple) {
                    ++st.multiple;
                    ++sub.multiple;
                } else {
                    // Takes in characters outside the answer letters as well, not just other
                    // letters.
                    ++st.wrong;
                    ++sub.wrong;
                }
            }
            // Dropped questions push a 0, so that each row has exactly n flags and groupFigures
            // can find it by multiplication.
            right.push_back(isRight ? 1 : 0);
        }
        st.score = st.right * plan.points;
        st.net = netOf({st.right, st.wrong, st.blank, st.multiple}, plan.net);
        a.students.push_back(std::move(st));
    }

    // Indexes into Analysis::students, not into `data`, as skipped sheets have shifted the
    // numbering.
    std::vector<std::vector<int>> members(a.groups.size());
    for (std::size_t k = 0; k < a.students.size(); ++k)
        members[static_cast<std::size_t>(a.students[k].group)].push_back(static_cast<int>(k));
    for (std::size_t gi = 0; gi < a.groups.size(); ++gi)
        groupFigures(a.groups[gi], members[gi], a.students, right, a, plan);

    std::vector<double> all, nets;
    all.reserve(a.students.size());
    for (const StudentResult& st : a.students) {
        all.push_back(st.score);
        // Stays empty without a net divisor, so the overall net is then the summary of no values.
        if (plan.net > 0) nets.push_back(st.net);
    }
    a.scores = summarize(std::move(all));
    a.net = summarize(std::move(nets));
    if (a.groups.size() == 1) a.kr20 = a.groups.front().kr20;
    a.histogram = histogramOf(a.students, a.maxScoredCount);
    return a;
}

}  // namespace varnel::report
