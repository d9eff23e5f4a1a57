/*
 * Turns the text of --tests into tests, each with sorted question indexes and a span to print. The
 * text is split at commas, and each item into a name and a selection, which is tried as ranges of
 * question numbers first and as the field name of a scored window second. One owner table runs
 * through all items, so that no question lands in two tests. An item that cannot be taken throws,
 * so the caller gets a complete list or none.
 */
#include "report/subjects.h"

#include <QStringList>
#include <optional>

#include "report/analysis.h"
#include "report/report_error.h"

namespace varnel::report {

namespace {

ReportError refused(const QString& why) {
    return ReportError{QStringLiteral("--tests: ") + why};
}

// "1-40+51-60" as pairs of question numbers; nothing when the text is not ranges.
std::optional<std::vector<std::pair<int, int>>> rangesOf(const QString& text) {
    std::vector<std::pair<int, int>> ranges;
    for (QString part : text.split(u'+')) {
        part.replace(u'–', u'-');
        const QStringList ends = part.split(u'-');
        // "1-2-3" has three ends and is no range. A field name such as "Cevaplar 1-20" fails
        // below, as "Cevaplar 1" is no number; either way the caller goes on to look for a field.
        if (ends.size() > 2) return std::nullopt;
        bool okFrom = false, okTo = false;
        const int from = ends[0].trimmed().toInt(&okFrom);
        // A single number is a range of one: "7" gives 7 to 7.
        const int to = ends.size() == 2 ? ends[1].trimmed().toInt(&okTo) : from;
        if (!okFrom || (ends.size() == 2 && !okTo)) return std::nullopt;
        ranges.emplace_back(from, to);
    }
    // The bounds are not checked here: "40-1" comes back as a pair, and subjectsOf refuses it with
    // a message about the range.
    return ranges;
}

// Needs sorted indexes without duplicates. Runs are found on the indexes but printed with the
// questions' numbers: indexes 0, 1, 2, 5 of questions numbered from 1 give "1–3, 6".
QString spanOf(const std::vector<int>& indexes, const std::vector<Question>& questions) {
    QStringList parts;
    for (std::size_t i = 0; i < indexes.size();) {
        std::size_t k = i;
        while (k + 1 < indexes.size() && indexes[k + 1] == indexes[k] + 1) ++k;
        const int from = questions[static_cast<std::size_t>(indexes[i])].number;
        const int to = questions[static_cast<std::size_t>(indexes[k])].number;
        parts << (from == to ? QString::number(from) : QStringLiteral("%1–%2").arg(from).arg(to));
        i = k + 1;
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

std::vector<Subject> subjectsOf(const QString& tests, const FormDefinition& form,
                                const std::vector<Question>& questions) {
    std::vector<Subject> subjects;
    // For each question the place in `subjects` of the test that took it, -1 while it is free.
    std::vector<int> owner(questions.size(), -1);
    const int count = static_cast<int>(questions.size());
    for (const QString& rawItem : tests.split(u',')) {
        const QString item = rawItem.trimmed();
        if (item.isEmpty()) continue;
        const qsizetype colon = item.indexOf(u':');
        Subject s;
        // Without a colon the whole item is both name and selection, so "Cevaplar 1-20" names the
        // test and its window.
        s.name = (colon < 0 ? item : item.left(colon)).trimmed();
        const QString what = colon < 0 ? item : item.mid(colon + 1).trimmed();
        if (s.name.isEmpty() || what.isEmpty())
            throw refused(QStringLiteral("\"%1\" anlaşılmadı; AD:İLK-SON (Türkçe:1-40) ya da "
                                         "puanlanan bir alanın adını verin.")
                              .arg(item));
        for (const Subject& other : subjects)
            if (other.name == s.name)
                throw refused(QStringLiteral("\"%1\" testi iki kez verildi.").arg(s.name));
        if (const auto ranges = rangesOf(what)) {
            for (const auto& [from, to] : *ranges) {
                // Checked before the loop, so that each n - 1 below is a valid index.
                if (from < 1 || to < from || to > count)
                    throw refused(QStringLiteral("\"%1\" testinin %2-%3 soruları yok; sınavda %4 "
                                                 "soru var.")
                                      .arg(s.name)
                                      .arg(from)
                                      .arg(to)
                                      .arg(count));
                for (int n = from; n <= to; ++n) s.questions.push_back(n - 1);
            }
        } else {
            bool found = false;
            // No stop at the first match: windows that share a field name all give their
            // questions.
            for (std::size_t i = 0; i < questions.size(); ++i)
                if (form.window(questions[i].window).FieldName.trimmed() == what) {
                    s.questions.push_back(static_cast<int>(i));
                    found = true;
                }
            if (!found) {
                QStringList scored;
                for (const Question& q : questions) {
                    const QString field = form.window(q.window).FieldName.trimmed();
                    if (!scored.contains(field)) scored << field;
                }
                throw refused(QStringLiteral("\"%1\" puanlanan bir alan değil; soru aralığı "
                                             "(1-40) ya da puanlanan alanlardan birini verin: "
                                             "%2.")
                                  .arg(what, scored.join(QStringLiteral(", "))));
            }
        }
        // Ranges of one test may overlap: "1-10+5-12" becomes 1 to 12. Without this the owner
        // check below would report a test as clashing with itself.
        std::sort(s.questions.begin(), s.questions.end());
        s.questions.erase(std::unique(s.questions.begin(), s.questions.end()), s.questions.end());
        const int index = static_cast<int>(subjects.size());
        for (int q : s.questions) {
            int& o = owner[static_cast<std::size_t>(q)];
            // An owner found here is an earlier test, already in `subjects`, so its name can be
            // looked up.
            if (o >= 0)
                throw refused(QStringLiteral("%1. soru hem \"%2\" hem \"%3\" testinde.")
                                  .arg(q + 1)
                                  .arg(subjects[static_cast<std::size_t>(o)].name, s.name));
            o = index;
        }
        s.span = spanOf(s.questions, questions);
        subjects.push_back(std::move(s));
    }
    if (subjects.empty()) throw refused(QStringLiteral("en az bir test verin."));
    return subjects;
}

}  // namespace varnel::report
