/*
 * Writes an Analysis as one HTML page with its style and chart inline. htmlReport calls the
 * section writers in page order, and each appends to the same string, so the order of calls is the
 * order on the page. Text from the form, the files and the options is escaped on the way in, while
 * the page's own markup is appended as it stands. The analysis must hold at least one group, and
 * the context must carry the form it was scored with.
 */
#include "report/html_report.h"

#include <QFileInfo>

#include "report/figures.h"
#include "report/histogram_svg.h"
#include "report/markup.h"

namespace varnel::report {

namespace {

// Goes into the page unescaped. The class names are those the writers below put on cells and rows,
// so rename them in both places.
const char* const kStyle = R"(body { font-family: sans-serif; margin: 2em; color: #222; }
h1 { font-size: 1.6em; } h2 { margin-top: 1.6em; border-bottom: 1px solid #ccc; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.6em; }
td.n, th.n { text-align: right; }
table.bilgi th { text-align: left; background: #f4f4f4; }
thead th { background: #e8eef6; }
td.key { font-weight: bold; background: #e4f3e4; }
tr.flag td { background: #fdecea; }
tr.flag td.key { background: #f6d5d0; }
tr.dropped td { color: #888; font-style: italic; }
p.note { color: #555; font-size: 0.9em; max-width: 60em; }
)";

void cell(QString& out, QStringView text, const char* cls = nullptr) {
    out += cls ? QStringLiteral("<td class=\"%1\">").arg(QLatin1StringView(cls))
               : QStringLiteral("<td>");
    appendEscaped(out, text);
    out += QLatin1StringView("</td>");
}

// A cell of class "n", which the style aligns to the right; its column should have a numeric
// header to match.
void number(QString& out, QStringView text) {
    out += QLatin1StringView("<td class=\"n\">");
    appendEscaped(out, text);
    out += QLatin1StringView("</td>");
}

void header(QString& out, QStringView text, bool numeric = false) {
    out += numeric ? QLatin1StringView("<th class=\"n\">") : QLatin1StringView("<th>");
    appendEscaped(out, text);
    out += QLatin1StringView("</th>");
}

// Shows the name without its folders, so the report does not depend on where the files lay.
QString fileName(const QString& path) {
    return QFileInfo(path).fileName();
}

// Meant for groups with a booklet; callers leave the title out when a single key has none.
QString groupTitle(const GroupResult& g) {
    return QStringLiteral("Kitapçık ") + g.booklet;
}

void infoTable(QString& out, const Analysis& a, const ReportContext& c) {
    out += QLatin1StringView("<table class=\"bilgi\">\n");
    // Name and value are both escaped here, so callers pass plain text.
    const auto row = [&](const QString& name, const QString& value) {
        out += QLatin1StringView("<tr>");
        out += QStringLiteral("<th>") + escaped(name) + QStringLiteral("</th>");
        cell(out, value);
        out += QLatin1StringView("</tr>\n");
    };
    row(QStringLiteral("Form"), fileName(c.formFile));
    row(QStringLiteral("Veri dosyası"), fileName(c.dataFile));
    row(QStringLiteral("Cevap anahtarı"), fileName(c.keyFile));
    row(QStringLiteral("Puanlanan alanlar"), c.scoredFields.join(QStringLiteral(", ")));
    // An empty caption means that no booklet field is shown; studentTable goes by the same test.
    if (!c.bookletCaption.isEmpty()) row(QStringLiteral("Kitapçık alanı"), c.bookletCaption);
    row(QStringLiteral("Doğru cevap başına puan"), scoreTr(a.points));
    row(QStringLiteral("Alan ayracı"),
        c.separator.isEmpty() ? QStringLiteral("yok") : QStringLiteral("\"%1\"").arg(c.separator));
    out += QLatin1StringView("</table>\n");
}

// Each row pairs a figure for all students with a function that gets the same figure from one
// group, so a new figure needs just one more entry in the table.
void summaryTable(QString& out, const Analysis& a) {
    // A single key that names a booklet still gets its own column beside the total.
    const bool booklets = a.groups.size() > 1 || !a.groups.front().booklet.isEmpty();
    out += QStringLiteral("<h2>Sayılarla sınav</h2>\n<table id=\"ozet\">\n<thead><tr><th></th>");
    header(out, QStringLiteral("Tümü"), true);
    if (booklets)
        for (const GroupResult& g : a.groups) header(out, groupTitle(g), true);
    out += QLatin1StringView("</tr></thead>\n<tbody>\n");
    // ofGroup is a plain function pointer, so the lambdas in the table cannot capture anything;
    // what they need must come from the group.
    struct Row {
        const char* id;
        QString name;
        QString all;
        QString (*ofGroup)(const GroupResult&);
    };
    // With booklets the number of scored questions has no common value, since each key may drop
    // different questions, so the total column shows a dash. KR-20 shows a dash there too when
    // there are several groups, because analyze fills a.kr20 for a single group only.
    const Row rows[] = {
        {"ozet-kagit", QStringLiteral("Kağıt sayısı"), QString::number(a.scores.count),
         [](const GroupResult& g) { return QString::number(g.scores.count); }},
        {"ozet-soru", QStringLiteral("Puanlanan soru sayısı"),
         booklets ? QStringLiteral("—") : QString::number(a.groups.front().scoredCount),
         [](const GroupResult& g) { return QString::number(g.scoredCount); }},
        {"ozet-ortalama", QStringLiteral("Ortalama"), decimalTr(a.scores.mean, 2),
         [](const GroupResult& g) { return decimalTr(g.scores.mean, 2); }},
        {"ozet-ortanca", QStringLiteral("Ortanca"), scoreTr(a.scores.median),
         [](const GroupResult& g) { return scoreTr(g.scores.median); }},
        {"ozet-sapma", QStringLiteral("Standart sapma"), decimalTr(a.scores.sd, 2),
         [](const GroupResult& g) { return decimalTr(g.scores.sd, 2); }},
        {"ozet-en-dusuk", QStringLiteral("En düşük puan"), scoreTr(a.scores.lowest),
         [](const GroupResult& g) { return scoreTr(g.scores.lowest); }},
        {"ozet-en-yuksek", QStringLiteral("En yüksek puan"), scoreTr(a.scores.highest),
         [](const GroupResult& g) { return scoreTr(g.scores.highest); }},
        {"ozet-kr20", QStringLiteral("KR-20 güvenirliği"), figureTr(a.kr20, 2),
         [](const GroupResult& g) { return figureTr(g.kr20, 2); }},
    };
    for (const Row& r : rows) {
        out += QStringLiteral("<tr id=\"%1\"><th>").arg(QLatin1StringView(r.id));
        appendEscaped(out, r.name);
        out += QLatin1StringView("</th>");
        number(out, r.all);
        if (booklets)
            for (const GroupResult& g : a.groups) number(out, r.ofGroup(g));
        out += QLatin1StringView("</tr>\n");
    }
    out += QLatin1StringView("</tbody>\n</table>\n");
    if (a.groups.size() > 1)
        out += QStringLiteral(
            "<p class=\"note\">Kitapçıkların soruları ayrı anahtarlarla puanlandığından KR-20 "
            "her kitapçık için ayrı verilir.</p>\n");
}

// The order of the tests matters: dropped questions come first as they have no figures, and a
// negative discrimination is named before the general note because it is below 0.2 as well.
QString noteOf(const QuestionResult& r) {
    if (r.dropped == Dropped::BlankKey) return QStringLiteral("Puanlanmadı: anahtar boş");
    if (r.dropped == Dropped::MultipleKey)
        return QStringLiteral("Puanlanmadı: anahtarda çoklu işaret");
    // A question of a key that no student used has no difficulty and gets no note; the test also
    // guards the dereferences below.
    if (!r.flagged || !r.difficulty) return {};
    // Without a coefficient the difficulty tells why: 1 means everyone was right, 0 no one, and
    // anything between leaves equal scores as the reason.
    if (!r.discrimination)
        return *r.difficulty >= 1   ? QStringLiteral("Ayırt etmiyor: herkes doğru")
               : *r.difficulty <= 0 ? QStringLiteral("Ayırt etmiyor: kimse doğru değil")
                                    : QStringLiteral("Ayırt etmiyor: puanlar aynı");
    if (*r.discrimination < 0) return QStringLiteral("Ayırt edicilik negatif");
    return QStringLiteral("Ayırt edicilik 0,20'nin altında");
}

// Writes the table of group gi. Rows follow a.questions, whose index also fits g.questions, and
// the cells of a row must keep the order of the headers.
void questionTable(QString& out, const Analysis& a, const ReportContext& c, std::size_t gi) {
    const GroupResult& g = a.groups[gi];
    // Looks through every group, not just this one, so that the tables of all booklets have the
    // same columns.
    bool others = false;
    for (const GroupResult& each : a.groups)
        for (const QuestionResult& r : each.questions) others = others || r.other > 0;
    if (a.groups.size() > 1 || !g.booklet.isEmpty())
        out += QStringLiteral("<h3>") + escaped(groupTitle(g)) + QStringLiteral("</h3>\n");
    // Ids use the group's number from 1 rather than the booklet's name, which could hold
    // characters unfit for an id.
    out += QStringLiteral("<table class=\"sorular\" id=\"sorular-%1\">\n<thead><tr>").arg(gi + 1);
    header(out, QStringLiteral("Soru"), true);
    header(out, QStringLiteral("Alan"));
    header(out, QStringLiteral("Anahtar"));
    header(out, QStringLiteral("Güçlük"), true);
    header(out, QStringLiteral("Ayırt edicilik"), true);
    for (QChar o : a.options) header(out, QString(o), true);
    header(out, QStringLiteral("Boş"), true);
    header(out, QStringLiteral("Çoklu"), true);
    if (others) header(out, QStringLiteral("Diğer"), true);
    header(out, QStringLiteral("Not"));
    out += QLatin1StringView("</tr></thead>\n<tbody>\n");
    for (std::size_t i = 0; i < a.questions.size(); ++i) {
        const Question& q = a.questions[i];
        const QuestionResult& r = g.questions[i];
        // The class text brings its own leading space, since it is pasted right behind the id.
        // Dropped wins over flagged.
        const char* cls = r.dropped != Dropped::No ? " class=\"dropped\""
                          : r.flagged              ? " class=\"flag\""
                                                   : "";
        out += QStringLiteral("<tr id=\"soru-%1-%2\"%3>")
                   .arg(gi + 1)
                   .arg(q.number)
                   .arg(QLatin1StringView(cls));
        number(out, QString::number(q.number));
        // Only the position goes through arg(), so a "%1" in a field name stays as it is.
        cell(out, c.form->window(q.window).FieldName.trimmed() +
                      QStringLiteral(" / %1").arg(q.position));
        // A space would look like an empty cell, so it is spelled out; another blank symbol is
        // shown as it stands.
        cell(out, r.key == u' ' ? QStringLiteral("boş") : QString(r.key));
        // Dropped questions have neither figure, so figureTr writes a dash in both cells.
        number(out, figureTr(r.difficulty, 2));
        number(out, figureTr(r.discrimination, 2));
        for (qsizetype o = 0; o < a.options.size(); ++o) {
            const QString count = QString::number(r.optionCounts[static_cast<std::size_t>(o)]);
            // Marks the column of the right answer. With key B and options "ABCD" the second count
            // is highlighted; a key letter outside the options highlights none.
            if (a.options[o] == r.key && r.dropped == Dropped::No)
                out += QStringLiteral("<td class=\"n key\">") + count + QStringLiteral("</td>");
            else
                number(out, count);
        }
        number(out, QString::number(r.blank));
        number(out, QString::number(r.multiple));
        if (others) number(out, QString::number(r.other));
        cell(out, noteOf(r));
        out += QLatin1StringView("</tr>\n");
    }
    out += QLatin1StringView("</tbody>\n</table>\n");
}

// Optional columns depend on the captions in the context, and the header and the rows test the
// same ones; change both together or the cells shift.
void studentTable(QString& out, const Analysis& a, const ReportContext& c) {
    out += QStringLiteral("<h2>Öğrenciler</h2>\n<table id=\"ogrenciler\">\n<thead><tr>");
    header(out, QStringLiteral("Sıra"), true);
    if (!c.idCaption.isEmpty()) header(out, c.idCaption);
    if (!c.nameCaption.isEmpty()) header(out, c.nameCaption);
    if (!c.bookletCaption.isEmpty()) header(out, c.bookletCaption);
    // The literals hold UTF-8 bytes, which fromUtf8 decodes so that the Turkish letters survive.
    for (const char* h : {"Puan", "Doğru", "Yanlış", "Boş", "Çoklu"})
        header(out, QString::fromUtf8(h), true);
    out += QLatin1StringView("</tr></thead>\n<tbody>\n");
    for (const StudentResult& s : a.students) {
        out += QLatin1StringView("<tr>");
        // The number is the line in the data file, not a running count, so a sheet can be found
        // again in that file.
        number(out, QString::number(s.line));
        if (!c.idCaption.isEmpty()) cell(out, s.id);
        if (!c.nameCaption.isEmpty()) cell(out, s.name);
        if (!c.bookletCaption.isEmpty()) cell(out, s.booklet);
        number(out, scoreTr(s.score));
        number(out, QString::number(s.right));
        number(out, QString::number(s.wrong));
        number(out, QString::number(s.blank));
        number(out, QString::number(s.multiple));
        out += QLatin1StringView("</tr>\n");
    }
    out += QLatin1StringView("</tbody>\n</table>\n");
}

// Ready-made markup, appended without escaping. It explains the formulas to the reader, so it must
// follow any change in the statistics. The limit 0,20 is written out here and in noteOf; neither
// text follows kLowDiscrimination by itself.
const char* const kDefinitions =
    R"(<h2>Tanımlar</h2>
<p class="note">Puan: doğru sayısı × doğru cevap başına puan. Anahtarı boş (ya da çoklu işaretli) soru
puanlanmaz. Boş: işaretsiz; çoklu: birden çok işaretli; ikisi de doğru sayılmaz. Ham puan:
doğru sayısı.</p>
<p class="note">Güçlük: soruyu doğru cevaplayanların, o anahtarla puanlanan bütün öğrencilere oranı.</p>
<p class="note">Ayırt edicilik: nokta-çift serili korelasyon r = (M<sub>d</sub> − M<sub>y</sub>) / s × √(p × q);
M<sub>d</sub> soruyu doğru cevaplayanların, M<sub>y</sub> ötekilerin ortalama ham puanı (soru ham puandan
çıkarılmadan), p güçlük, q = 1 − p, s ham puanların standart sapması. Ayırt edicilik 0,20'nin altında,
negatif ya da hesaplanamayan (herkes doğru ya da kimse doğru değil) sorular işaretlidir.</p>
<p class="note">KR-20 = k / (k − 1) × (1 − Σ p × q / s²); k puanlanan soru sayısı, s² ham puanların varyansı.</p>
<p class="note">Standart sapma ve varyans bütün öğrenciler üzerinden (N'ye bölünerek) hesaplanır. Ortanca:
puanlar sıralandığında ortadaki değer (çift sayıda kağıtta ortadaki ikisinin ortalaması).</p>
)";

}  // namespace

// Empty elements are closed and the XHTML namespace is set, so that the page can be read as XML
// too; new markup should keep to that.
QByteArray htmlReport(const Analysis& a, const ReportContext& c) {
    QString out;
    // A rough size to save repeated growth, not a limit: 100 students and 40 questions with one
    // key reserve 4096 + 22000 + 8000 = 34096 characters.
    out.reserve(static_cast<qsizetype>(4096 + a.students.size() * 220 +
                                       a.groups.size() * a.questions.size() * 200));
    out += QLatin1StringView(
        "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"tr\" "
        "xml:lang=\"tr\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>");
    out += QStringLiteral("Sınav raporu: ") + escaped(fileName(c.dataFile));
    out += QLatin1StringView("</title>\n<style>\n");
    out += QLatin1StringView(kStyle);
    out += QLatin1StringView("</style>\n</head>\n<body>\n");
    out += QStringLiteral("<h1>Sınav raporu</h1>\n");
    infoTable(out, a, c);
    summaryTable(out, a);
    out += QStringLiteral("<h2>Puan dağılımı</h2>\n");
    out += histogramSvg(a);
    out += QStringLiteral("<h2>Sorular</h2>\n");
    // One table for each key, numbered from 1 in the order of the key lines.
    for (std::size_t gi = 0; gi < a.groups.size(); ++gi) questionTable(out, a, c, gi);
    studentTable(out, a, c);
    out += QString::fromUtf8(kDefinitions);
    out += QLatin1StringView("</body>\n</html>\n");
    // Must stay UTF-8, the charset declared in the head.
    return out.toUtf8();
}

}  // namespace varnel::report
