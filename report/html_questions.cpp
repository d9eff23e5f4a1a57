/*
 * Writes the questions section: a note that explains the discrimination figures in use, then one
 * table for each booklet group. The figures come from the context's list, in its order, and
 * shortName, longName and figureOf all choose by the same enum value, so a header and the cells
 * under it agree. The first of the list also decides the note beside a flagged question, so the
 * list must not be empty. Question i of the analysis and question i of a group's results are the
 * same question.
 */
#include "report/figures.h"
#include "report/html_cells.h"
#include "report/html_sections.h"
#include "report/markup.h"

namespace varnel::report {

namespace {

QString shortName(Discrimination d, bool alone) {
    // A lone item-total column needs no qualifier in its header; the note above the tables passes
    // false to get the full name.
    if (alone && d == Discrimination::ItemTotal) return QStringLiteral("Ayırt edicilik");
    switch (d) {
        case Discrimination::ItemRest:
            return QStringLiteral("r (madde-kalan)");
        case Discrimination::UpperLower:
            return QStringLiteral("D (üst-alt %27)");
        case Discrimination::ItemTotal:
            break;
    }
    return QStringLiteral("r (madde-toplam)");
}

QString longName(Discrimination d) {
    switch (d) {
        case Discrimination::ItemRest:
            return QStringLiteral(
                "sorunun, kendisi çıkarılmış ham puanla nokta-çift serili "
                "korelasyonu (madde-kalan r)");
        case Discrimination::UpperLower:
            return QStringLiteral(
                "ham puanı en yüksek %27 ile en düşük %27'nin güçlük farkı "
                "(üst-alt D)");
        case Discrimination::ItemTotal:
            break;
    }
    return QStringLiteral("sorunun ham puanla nokta-çift serili korelasyonu (madde-toplam r)");
}

// Returns a reference into r, so the result must not outlive r.
const std::optional<double>& figureOf(const QuestionResult& r, Discrimination d) {
    switch (d) {
        case Discrimination::ItemRest:
            return r.restCorrelation;
        case Discrimination::UpperLower:
            return r.upperLower;
        case Discrimination::ItemTotal:
            break;
    }
    return r.discrimination;
}

// The reasons are tried in order: a dropped question first, then a figure that could not be
// computed, then a negative one. What is left of the flagged questions is reported as below 0,20,
// so flagged has to rest on the same figure that is passed in here. For instance -0,13 gives the
// negative note and 0,12 the last one.
QString noteOf(const QuestionResult& r, Discrimination by) {
    if (r.dropped == Dropped::BlankKey) return QStringLiteral("Puanlanmadı: anahtar boş");
    if (r.dropped == Dropped::MultipleKey)
        return QStringLiteral("Puanlanmadı: anahtarda çoklu işaret");
    if (!r.flagged || !r.difficulty) return {};
    const std::optional<double>& figure = figureOf(r, by);
    // With no figure the difficulty tells why: 1 is everyone right, 0 is no one, and in between
    // the scores did not differ.
    if (!figure)
        return *r.difficulty >= 1   ? QStringLiteral("Ayırt etmiyor: herkes doğru")
               : *r.difficulty <= 0 ? QStringLiteral("Ayırt etmiyor: kimse doğru değil")
                                    : QStringLiteral("Ayırt etmiyor: puanlar aynı");
    if (*figure < 0) return QStringLiteral("Ayırt edicilik negatif");
    return QStringLiteral("Ayırt edicilik 0,20'nin altında");
}

void questionTable(QString& out, const Analysis& a, const ReportContext& c, std::size_t gi) {
    const GroupResult& g = a.groups[gi];
    // Looked up over all booklets, so that their tables have the same columns.
    bool others = false;
    for (const GroupResult& each : a.groups)
        for (const QuestionResult& r : each.questions) others = others || r.other > 0;
    const bool alone = c.discrimination.size() == 1;
    if (a.groups.size() > 1 || !g.booklet.isEmpty())
        out += QStringLiteral("<h3>Kitapçık ") + escaped(g.booklet) + QStringLiteral("</h3>\n");
    out += QStringLiteral("<table class=\"sorular\" id=\"sorular-%1\">\n<thead><tr>").arg(gi + 1);
    headerCell(out, QStringLiteral("Soru"), true);
    headerCell(out, QStringLiteral("Alan"));
    if (!a.subjects.empty()) headerCell(out, QStringLiteral("Test"));
    headerCell(out, QStringLiteral("Anahtar"));
    headerCell(out, QStringLiteral("Güçlük"), true);
    for (Discrimination d : c.discrimination) headerCell(out, shortName(d, alone), true);
    for (QChar o : a.options) headerCell(out, QString(o), true);
    headerCell(out, QStringLiteral("Boş"), true);
    headerCell(out, QStringLiteral("Çoklu"), true);
    if (others) headerCell(out, QStringLiteral("Diğer"), true);
    headerCell(out, QStringLiteral("Not"));
    out += QLatin1StringView("</tr></thead>\n<tbody>\n");
    for (std::size_t i = 0; i < a.questions.size(); ++i) {
        const Question& q = a.questions[i];
        const QuestionResult& r = g.questions[i];
        // Dropped wins over flagged, so a row gets one class at most.
        const char* cls = r.dropped != Dropped::No ? " class=\"dropped\""
                          : r.flagged              ? " class=\"flag\""
                                                   : "";
        // The booklet's position is part of the id, which keeps ids apart: question 7 of the
        // second booklet is soru-2-7.
        out += QStringLiteral("<tr id=\"soru-%1-%2\"%3>")
                   .arg(gi + 1)
                   .arg(q.number)
                   .arg(QLatin1StringView(cls));
        countCell(out, QString::number(q.number));
        textCell(out, c.form->window(q.window).FieldName.trimmed() +
                          QStringLiteral(" / %1").arg(q.position));
        if (!a.subjects.empty())
            textCell(out, q.subject < 0 ? QString()
                                        : a.subjects[static_cast<std::size_t>(q.subject)].name);
        textCell(out, r.key == u' ' ? QStringLiteral("boş") : QString(r.key));
        decimalCell(out, figureTr(r.difficulty, 2));
        for (Discrimination d : c.discrimination) decimalCell(out, figureTr(figureOf(r, d), 2));
        // optionCounts runs in the order of a.options, as the headers do.
        for (qsizetype o = 0; o < a.options.size(); ++o) {
            const QString count = QString::number(r.optionCounts[static_cast<std::size_t>(o)]);
            // A dropped question gets no cell marked as its key.
            if (a.options[o] == r.key && r.dropped == Dropped::No)
                out += QStringLiteral("<td class=\"n key\">") + count + QStringLiteral("</td>");
            else
                countCell(out, count);
        }
        countCell(out, QString::number(r.blank));
        countCell(out, QString::number(r.multiple));
        if (others) countCell(out, QString::number(r.other));
        textCell(out, noteOf(r, c.discrimination.front()));
        out += QLatin1StringView("</tr>\n");
    }
    out += QLatin1StringView("</tbody>\n</table>\n");
}

}  // namespace

void questionSection(QString& out, const Analysis& a, const ReportContext& c) {
    out += QStringLiteral("<h2>Sorular</h2>\n");
    QStringList shown;
    for (Discrimination d : c.discrimination) shown << longName(d);
    // Both strings go in with one arg call: they can contain "%27", which a second, chained arg
    // would take for a placeholder.
    out += QStringLiteral(
               "<p class=\"note\" id=\"ayirt-edicilik\">Ayırt edicilik: %1. Soruları "
               "işaretlerken bakılan: %2.</p>\n")
               .arg(escaped(shown.join(QStringLiteral("; "))),
                    escaped(shortName(c.discrimination.front(), false)));
    for (std::size_t gi = 0; gi < a.groups.size(); ++gi) questionTable(out, a, c, gi);
}

}  // namespace varnel::report
