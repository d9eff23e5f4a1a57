/*
 * Builds the question columns as a list of header, kind and a function that computes a cell from a
 * key's group and a question index. Nothing is computed while the list is built; the figures are
 * read when a writer calls a column's function. Several of these functions refer to the analysis
 * and the form instead of copying them, so both must outlive the returned list. The order of the
 * additions is the order of the columns.
 */
#include "report/item_columns.h"

namespace varnel::report {

namespace {

// A figure that could not be computed stays an empty cell instead of turning into 0.
Cell figure(const std::optional<double>& v) {
    return Cell{{}, v};
}

Cell whole(int v) {
    return Cell{{}, double(v)};
}

Cell words(const QString& t) {
    return Cell{t, std::nullopt};
}

}  // namespace

// Needs at least one group, since the first one is inspected to decide on the booklet column.
std::vector<ItemColumn> itemColumns(const Analysis& a, const FormDefinition& form) {
    std::vector<ItemColumn> cols;
    using Value = std::function<Cell(const GroupResult&, std::size_t)>;
    const auto add = [&](const QString& header, ColumnKind kind, Value f) {
        cols.push_back({header, kind, std::move(f)});
    };
    const auto& qs = a.questions;
    // A single key still gets the column if it carries a booklet name.
    if (a.groups.size() > 1 || !a.groups.front().booklet.isEmpty())
        add(QStringLiteral("Kitapçık"), ColumnKind::Text,
            [](const GroupResult& g, std::size_t) { return words(g.booklet); });
    add(QStringLiteral("Soru"), ColumnKind::Count,
        [&qs](const GroupResult&, std::size_t i) { return whole(qs[i].number); });
    add(QStringLiteral("Alan"), ColumnKind::Text, [&qs, &form](const GroupResult&, std::size_t i) {
        return words(form.window(qs[i].window).FieldName.trimmed());
    });
    add(QStringLiteral("Yer"), ColumnKind::Count,
        [&qs](const GroupResult&, std::size_t i) { return whole(qs[i].position); });
    if (!a.subjects.empty())
        add(QStringLiteral("Test"), ColumnKind::Text, [&a](const GroupResult&, std::size_t i) {
            // A negative subject means the question belongs to no test, and it must not reach the
            // index.
            const int s = a.questions[i].subject;
            return words(s < 0 ? QString() : a.subjects[static_cast<std::size_t>(s)].name);
        });
    add(QStringLiteral("Anahtar"), ColumnKind::Text, [](const GroupResult& g, std::size_t i) {
        return words(QString(g.questions[i].key).trimmed());
    });
    add(QStringLiteral("Puanlandı"), ColumnKind::Text, [](const GroupResult& g, std::size_t i) {
        switch (g.questions[i].dropped) {
            case Dropped::BlankKey:
                return words(QStringLiteral("Hayır: anahtar boş"));
            case Dropped::MultipleKey:
                return words(QStringLiteral("Hayır: anahtarda çoklu işaret"));
            case Dropped::No:
                break;
        }
        return words(QStringLiteral("Evet"));
    });
    add(QStringLiteral("Kağıt"), ColumnKind::Count,
        [](const GroupResult& g, std::size_t i) { return whole(g.questions[i].sums.count); });
    // A dropped question gets an empty cell, so it cannot be mistaken for one that nobody answered
    // correctly.
    add(QStringLiteral("Doğru"), ColumnKind::Count, [](const GroupResult& g, std::size_t i) {
        const QuestionResult& r = g.questions[i];
        return r.dropped == Dropped::No ? whole(r.sums.right) : Cell{};
    });
    // Pointers to members let one loop add the columns that differ only in the field they read.
    const std::pair<const char*, std::optional<double> QuestionResult::*> figures[] = {
        {"Güçlük", &QuestionResult::difficulty},
        {"r madde-toplam", &QuestionResult::discrimination},
        {"r madde-kalan", &QuestionResult::restCorrelation},
        {"Üst %27 güçlük", &QuestionResult::upperShare},
        {"Alt %27 güçlük", &QuestionResult::lowerShare},
        {"D üst-alt %27", &QuestionResult::upperLower},
    };
    for (const auto& f : figures) {
        // Copied into the function, because the array is gone once the list is returned.
        const auto member = f.second;
        add(QString::fromUtf8(f.first), ColumnKind::Full,
            [member](const GroupResult& g, std::size_t i) {
                return figure(g.questions[i].*member);
            });
    }
    // The counts are indexed in the order of the option letters: with options ABCDE, index 2 makes
    // column C and reads the third count.
    for (qsizetype o = 0; o < a.options.size(); ++o)
        add(QString(a.options[o]), ColumnKind::Count, [o](const GroupResult& g, std::size_t i) {
            return whole(g.questions[i].optionCounts[static_cast<std::size_t>(o)]);
        });
    add(QStringLiteral("Boş"), ColumnKind::Count,
        [](const GroupResult& g, std::size_t i) { return whole(g.questions[i].blank); });
    add(QStringLiteral("Çoklu"), ColumnKind::Count,
        [](const GroupResult& g, std::size_t i) { return whole(g.questions[i].multiple); });
    add(QStringLiteral("Diğer"), ColumnKind::Count,
        [](const GroupResult& g, std::size_t i) { return whole(g.questions[i].other); });
    return cols;
}

}  // namespace varnel::report
