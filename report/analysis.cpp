/*
 * Turns the answer lines of a batch into scores and question statistics. The scored windows are
 * first spread into one flat list of questions; then each key line becomes a group, and each data
 * line is counted into the group of its booklet. The statistics come last because they need
 * finished raw scores. The question list, the results in each group and the right/wrong flags
 * share one index, so their orders must stay in step. The first bad line ends the run with a
 * ReportError.
 */
#include "report/analysis.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "report/report_error.h"

namespace varnel::report {

namespace {

// A histogram of at most this many bars; one bar a raw score while they fit.
constexpr int kMaxBars = 30;
constexpr int kGroupedBars = 20;

// Only the first character of a symbol counts; a form that leaves the symbol empty gets the
// fallback.
QChar firstOf(const QString& symbol, QChar fallback) {
    return symbol.isEmpty() ? fallback : symbol[0];
}

QString lineError(const QString& file, int line, const QString& why) {
    // One arg() call, so that a "%1" in the file's name is not taken for a place holder.
    return QStringLiteral("%1, %2. satır: %3.").arg(file, QString::number(line), why);
}

// A space is blank whatever symbol the form names: with '-' as the symbol, both '-' and ' ' are
// unanswered.
struct Symbols {
    QChar blank, multiple;
    bool isBlank(QChar c) const { return c == blank || c == u' '; }
};

// The answer letters of the scored windows: their character sets, without the symbols.
QString answerLetters(const FormDefinition& form, const ScoringPlan& plan, const Symbols& s) {
    // Letters keep the order in which they first appear, which fixes the columns of optionCounts:
    // windows with "ABC" and "ABCD" give "ABCD".
    QString letters;
    for (int w : plan.scoredWindows)
        for (QChar c : form.window(w).Cozx)
            if (!letters.contains(c) && !s.isBlank(c) && c != s.multiple) letters += c;
    return letters;
}

// Reads characters by position without checking the length, so the caller must have passed the
// line through lineMismatch first.
GroupResult keyGroup(const NumberedLine& key, const LineLayout& layout, const ScoringPlan& plan,
                     const std::vector<Question>& questions, const Symbols& s,
                     qsizetype letterCount, const QString& keyName) {
    GroupResult g;
    g.keyLine = key.number;
    if (plan.bookletWindow > 0)
        g.booklet = layout.field(key.text, plan.bookletWindow).trimmed().toString();
    for (const Question& q : questions) {
        QuestionResult r;
        // Positions count from 1, string indexes from 0.
        r.key = layout.field(key.text, q.window)[q.position - 1];
        if (s.isBlank(r.key))
            r.dropped = Dropped::BlankKey;
        else if (r.key == s.multiple)
            r.dropped = Dropped::MultipleKey;
        else
            ++g.scoredCount;
        // Dropped questions get their counters too, since the answers given to them are still
        // counted.
        r.optionCounts.assign(static_cast<std::size_t>(letterCount), 0);
        g.questions.push_back(std::move(r));
    }
    if (g.scoredCount == 0)
        throw ReportError{lineError(keyName, key.number,
                                    QStringLiteral("cevap anahtarında puanlanacak soru yok "
                                                   "(bütün cevaplar boş)"))};
    return g;
}

// With at most 29 scored questions every raw score has its own bar. Above that the width is
// rounded up so that 20 bars suffice: 40 questions give ceil(41 / 20) = 3, so the bars are 0-2,
// 3-5 and so on to 39-40, 14 in all.
std::vector<HistogramBin> histogramOf(const std::vector<StudentResult>& students, int maxRights) {
    const int width = maxRights + 1 <= kMaxBars
                          ? 1
                          : static_cast<int>(std::ceil((maxRights + 1) / double(kGroupedBars)));
    std::vector<HistogramBin> bins;
    for (int from = 0; from <= maxRights; from += width)
        bins.push_back({from, std::min(maxRights, from + width - 1), 0});
    // Bars start at multiples of the width, so dividing finds the bar: 7 right with width 3 falls
    // in bar 2, which is 6-8.
    for (const StudentResult& st : students)
        ++bins[static_cast<std::size_t>(std::min(st.right, maxRights) / width)].count;
    return bins;
}

}  // namespace

// With data there must be at least one key, because students without a booklet window go to group
// 0.
Analysis analyze(const FormDefinition& form, const LineLayout& layout, const ScoringPlan& plan,
                 const std::vector<NumberedLine>& keys, const QString& keyName,
                 const std::vector<NumberedLine>& data, const QString& dataName) {
    Analysis a;
    a.points = plan.points;
    const Symbols s{firstOf(form.BlankSymbol, u' '), firstOf(form.MultiMarkSymbol, u'*')};
    // Numbers run on across windows: after a window of 5 characters, position 1 of the next is
    // question 6.
    for (int w : plan.scoredWindows)
        for (int p = 1; p <= layout.width[static_cast<std::size_t>(w - 1)]; ++p)
            a.questions.push_back({static_cast<int>(a.questions.size()) + 1, w, p});
    a.options = answerLetters(form, plan, s);

    // The keys, one group each; a booklet names one key only.
    QHash<QString, int> groupOf;
    for (const NumberedLine& key : keys) {
        // Must come before keyGroup, which indexes into the line.
        if (const auto why = lineMismatch(layout, key.text))
            throw ReportError{QStringLiteral("Cevap anahtarı bu formun değil: ") +
                              lineError(keyName, key.number, *why)};
        GroupResult g = keyGroup(key, layout, plan, a.questions, s, a.options.size(), keyName);
        if (plan.bookletWindow > 0 && g.booklet.isEmpty())
            throw ReportError{
                lineError(keyName, key.number, QStringLiteral("anahtarın kitapçık alanı boş"))};
        // Without a booklet window every key has the empty booklet, so a second key line is
        // refused here as well.
        if (groupOf.contains(g.booklet))
            throw ReportError{
                lineError(keyName, key.number,
                          QStringLiteral("\"%1\" kitapçığının ikinci anahtarı").arg(g.booklet))};
        // The size before push_back is the index the new group is about to get.
        groupOf.insert(g.booklet, static_cast<int>(a.groups.size()));
        a.maxScoredCount = std::max(a.maxScoredCount, g.scoredCount);
        a.groups.push_back(std::move(g));
    }

    // Every answer letter's column, found by a table instead of a search per character.
    std::vector<qint16> column(65536, -1);
    // The table covers every UTF-16 unit, so a lookup needs no range check; -1 marks a character
    // that is not an answer letter.
    for (qsizetype i = 0; i < a.options.size(); ++i)
        column[a.options[i].unicode()] = static_cast<qint16>(i);

    const std::size_t n = a.questions.size();
    std::vector<std::uint8_t> right;  // students x questions: 1 where the student was right
    right.reserve(data.size() * n);
    a.students.reserve(data.size());
    for (const NumberedLine& line : data) {
        if (const auto why = lineMismatch(layout, line.text))
            throw ReportError{lineError(dataName, line.number, *why)};
        StudentResult st;
        st.line = line.number;
        if (plan.idWindow > 0) st.id = layout.field(line.text, plan.idWindow).trimmed().toString();
        if (plan.nameWindow > 0)
            st.name = layout.field(line.text, plan.nameWindow).trimmed().toString();
        // Without a booklet window st.group stays 0, the only key.
        if (plan.bookletWindow > 0) {
            st.booklet = layout.field(line.text, plan.bookletWindow).trimmed().toString();
            const auto found = groupOf.constFind(st.booklet);
            if (found == groupOf.constEnd())
                throw ReportError{lineError(
                    dataName, line.number,
                    QStringLiteral("\"%1\" kitapçığının cevap anahtarı yok").arg(st.booklet))};
            st.group = *found;
        }
        GroupResult& g = a.groups[static_cast<std::size_t>(st.group)];
        for (std::size_t i = 0; i < n; ++i) {
            const Question& q = a.questions[i];
            QuestionResult& r = g.questions[i];
            const QChar c =
                line.text[layout.start[static_cast<std::size_t>(q.window - 1)] + q.position - 1];
            // Blank is tested first, so a form using one character for both symbols reads it as
            // blank.
            const bool blank = s.isBlank(c);
            const bool multiple = !blank && c == s.multiple;
            // Counted for dropped questions as well, so the report can show what was marked there.
            if (blank)
                ++r.blank;
            else if (multiple)
                ++r.multiple;
            else if (const qint16 col = column[c.unicode()]; col >= 0)
                ++r.optionCounts[static_cast<std::size_t>(col)];
            else
                ++r.other;
            bool isRight = false;
            // Dropped questions touch no student total, so right, wrong, blank and multiple add up
            // to the scoredCount of the group. A scored key is neither blank nor the multiple
            // symbol, so such an answer cannot be right.
            if (r.dropped == Dropped::No) {
                isRight = c == r.key;
                if (isRight)
                    ++st.right;
                else if (blank)
                    ++st.blank;
                else if (multiple)
                    ++st.multiple;
                else
                    ++st.wrong;
            }
            // Pushed for dropped questions too; otherwise the flag of student k for question i
            // would not lie at k * n + i.
            right.push_back(isRight ? 1 : 0);
        }
        st.score = st.right * plan.points;
        a.students.push_back(std::move(st));
    }

    // Per question, the raw scores of those right, for the point-biserial.
    for (std::size_t k = 0; k < a.students.size(); ++k) {
        // A separate pass, because st.right is final only once the whole line is read. With raw
        // scores 4, 2 and 3, and the first and third student right, a question ends with scoreSum
        // 9 and rightSum 7.
        const StudentResult& st = a.students[k];
        GroupResult& g = a.groups[static_cast<std::size_t>(st.group)];
        const std::uint8_t* flags = right.data() + k * n;
        for (std::size_t i = 0; i < n; ++i) {
            ItemSums& sums = g.questions[i].sums;
            ++sums.count;
            sums.scoreSum += st.right;
            if (flags[i]) {
                ++sums.right;
                sums.rightSum += st.right;
            }
        }
    }

    std::vector<double> all;
    all.reserve(a.students.size());
    for (const StudentResult& st : a.students) all.push_back(st.score);
    a.scores = summarize(all);
    for (std::size_t gi = 0; gi < a.groups.size(); ++gi) {
        GroupResult& g = a.groups[gi];
        std::vector<double> raw;
        for (const StudentResult& st : a.students)
            if (st.group == static_cast<int>(gi)) raw.push_back(st.right);
        // Raw scores, not points, feed the discrimination and KR-20 below.
        const Summary rawSummary = summarize(raw);
        std::vector<double> shares;
        for (QuestionResult& r : g.questions) {
            // Leaves the figures empty for dropped questions and for a key no student used, which
            // also avoids dividing by zero.
            if (r.dropped != Dropped::No || r.sums.count == 0) continue;
            r.difficulty = double(r.sums.right) / r.sums.count;
            shares.push_back(*r.difficulty);
            r.discrimination = pointBiserial(r.sums, rawSummary.sd);
            // A discrimination that could not be computed is flagged like a low one.
            r.flagged = !r.discrimination || *r.discrimination < kLowDiscrimination;
        }
        if (!raw.empty()) g.kr20 = kr20(shares, rawSummary.variance());
        // Scaled only on a copy and after KR-20, so rawSummary stays in rights; the count is not
        // scaled.
        Summary scored = rawSummary;
        for (double* v :
             {&scored.mean, &scored.median, &scored.sd, &scored.lowest, &scored.highest})
            *v *= plan.points;
        g.scores = scored;
    }
    if (a.groups.size() == 1) a.kr20 = a.groups.front().kr20;
    // All booklets share one axis, up to the largest number of scored questions in any key.
    a.histogram = histogramOf(a.students, a.maxScoredCount);
    return a;
}

}  // namespace varnel::report
