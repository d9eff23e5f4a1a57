/*
 * Builds the whole report page as one string and returns it as UTF-8. htmlReport writes the head
 * and the style, then calls one function after another, each appending its own finished elements,
 * so the order of the calls is the order on the page. The exam summary takes its figures ready
 * from the analysis, while subjectTable works out the averages of each test from the students'
 * counts. A net divisor above zero switches on the net rows, columns and definitions together.
 */
#include "report/html_report.h"

#include <QFileInfo>

#include "report/figures.h"
#include "report/histogram_svg.h"
#include "report/html_cells.h"
#include "report/html_sections.h"
#include "report/markup.h"

namespace varnel::report {

namespace {

// The class names tie this to the code that writes the cells: td.d span.f gives the part after the
// comma a fixed width of 3ch, so that commas line up. tr.flag td outweighs td.key, so the key cell
// of a flagged row needs its own rule to stay visible. For print, table heads are repeated on each
// page and section.liste gets landscape pages. The text is read as Latin-1, so it has to stay
// ASCII.
const char* const kStyle = R"(body { font-family: sans-serif; margin: 2em; color: #222; }
h1 { font-size: 1.6em; } h2 { margin-top: 1.6em; border-bottom: 1px solid #ccc; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.6em; }
td.n, th.n, td.d { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
td.d span.f { display: inline-block; width: 3ch; text-align: left; }
table.bilgi th { text-align: left; background: #f4f4f4; }
thead th { background: #e8eef6; }
tfoot td, tfoot th { background: #f4f4f4; font-weight: bold; }
td.key { font-weight: bold; background: #e4f3e4; }
tr.flag td { background: #fdecea; }
tr.flag td.key { background: #f6d5d0; }
tr.dropped td { color: #888; font-style: italic; }
p.note { color: #555; font-size: 0.9em; max-width: 60em; }
p.cap { font-weight: bold; }
* { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
@page { size: A4; margin: 12mm 10mm; }
@page liste { size: A4 landscape; margin: 10mm; }
@media print {
  section.liste { page: liste; }
  section.liste table { font-size: 6.5pt; }
  body { margin: 0; font-size: 9pt; }
  table { font-size: 7.5pt; }
  th, td { padding: 0.1em 0.3em; }
  thead { display: table-header-group; }
  tfoot { display: table-footer-group; }
  tr { break-inside: avoid; }
  h2, h3 { break-after: avoid; }
  svg { max-width: 100%; height: auto; }
}
)";

// Only the last part of a path is shown, so the report does not carry the folders of the machine
// it was made on.
QString fileName(const QString& path) {
    return QFileInfo(path).fileName();
}

QString groupTitle(const GroupResult& g) {
    return QStringLiteral("Kitapçık ") + g.booklet;
}

void infoTable(QString& out, const Analysis& a, const ReportContext& c) {
    out += QLatin1StringView("<table class=\"bilgi\">\n");
    // Name and value are both escaped in here, so callers pass plain text.
    const auto row = [&](const QString& name, const QString& value) {
        out += QLatin1StringView("<tr>");
        out += QStringLiteral("<th>") + escaped(name) + QStringLiteral("</th>");
        textCell(out, value);
        out += QLatin1StringView("</tr>\n");
    };
    row(QStringLiteral("Form"), fileName(c.formFile));
    row(QStringLiteral("Veri dosyası"), fileName(c.dataFile));
    row(QStringLiteral("Cevap anahtarı"), fileName(c.keyFile));
    // Rows for optional input are left out when there is none; the separator row below is kept
    // instead and says "yok".
    if (!c.rosterFile.isEmpty()) row(QStringLiteral("Sınıf listesi"), fileName(c.rosterFile));
    row(QStringLiteral("Puanlanan alanlar"), c.scoredFields.join(QStringLiteral(", ")));
    if (!c.bookletCaption.isEmpty()) row(QStringLiteral("Kitapçık alanı"), c.bookletCaption);
    row(QStringLiteral("Doğru cevap başına puan"), scoreTr(a.points));
    if (a.netDivisor > 0)
        row(QStringLiteral("Net"),
            QStringLiteral("doğru − yanlış / %1 (çoklu işaret yanlış sayılır)").arg(a.netDivisor));
    row(QStringLiteral("Alan ayracı"),
        c.separator.isEmpty() ? QStringLiteral("yok") : QStringLiteral("\"%1\"").arg(c.separator));
    out += QLatin1StringView("</table>\n");
}

// A figure of a summary, "—" for a group without sheets.
QString of(const Summary& s, double Summary::*member, int places) {
    // A count of zero has to be caught first, since the other members are plain doubles and cannot
    // say that they are missing.
    if (s.count == 0) return QStringLiteral("—");
    // A negative places asks for the score format: a median of 7.5 with -1 gives "7,5", a mean of
    // 7.5 with 2 gives "7,50".
    return places < 0 ? scoreTr(s.*member) : decimalTr(s.*member, places);
}

void summaryTable(QString& out, const Analysis& a) {
    // front() needs at least one group, even when there are no sheets. A single group without a
    // booklet name gets no column of its own, as it would repeat the column for all.
    const bool booklets = a.groups.size() > 1 || !a.groups.front().booklet.isEmpty();
    out += QStringLiteral("<h2>Sayılarla sınav</h2>\n<table id=\"ozet\">\n<thead><tr><th></th>");
    headerCell(out, QStringLiteral("Tümü"), true);
    if (booklets)
        for (const GroupResult& g : a.groups) headerCell(out, groupTitle(g), true);
    out += QLatin1StringView("</tr></thead>\n<tbody>\n");
    // One line of the table: all is already text, while ofGroup makes the text for the group given
    // to it. The lambdas below capture nothing, which is what lets them convert to this plain
    // function pointer.
    struct Row {
        const char* id;
        QString name;
        QString all;
        QString (*ofGroup)(const GroupResult&);
        bool net;
    };
    const Summary& all = a.scores;
    const Summary& net = a.net;
    // Means and deviations get two decimals; the median, lowest and highest scores are written as
    // scores. Nets have two decimals throughout, as the division can leave a fraction. With
    // booklets the number of scored questions has no single value, hence the dash in the column
    // for all.
    const Row rows[] = {
        {"ozet-kagit", QStringLiteral("Kağıt sayısı"), QString::number(all.count),
         [](const GroupResult& g) { return QString::number(g.scores.count); }, false},
        {"ozet-soru", QStringLiteral("Puanlanan soru sayısı"),
         booklets ? QStringLiteral("—") : QString::number(a.groups.front().scoredCount),
         [](const GroupResult& g) { return QString::number(g.scoredCount); }, false},
        {"ozet-ortalama", QStringLiteral("Ortalama"), of(all, &Summary::mean, 2),
         [](const GroupResult& g) { return of(g.scores, &Summary::mean, 2); }, false},
        {"ozet-ortanca", QStringLiteral("Ortanca"), of(all, &Summary::median, -1),
         [](const GroupResult& g) { return of(g.scores, &Summary::median, -1); }, false},
        {"ozet-sapma", QStringLiteral("Standart sapma"), of(all, &Summary::sd, 2),
         [](const GroupResult& g) { return of(g.scores, &Summary::sd, 2); }, false},
        {"ozet-en-dusuk", QStringLiteral("En düşük puan"), of(all, &Summary::lowest, -1),
         [](const GroupResult& g) { return of(g.scores, &Summary::lowest, -1); }, false},
        {"ozet-en-yuksek", QStringLiteral("En yüksek puan"), of(all, &Summary::highest, -1),
         [](const GroupResult& g) { return of(g.scores, &Summary::highest, -1); }, false},
        {"ozet-kr20", QStringLiteral("KR-20 güvenirliği"),
         all.count ? figureTr(a.kr20, 2) : QStringLiteral("—"),
         [](const GroupResult& g) {
             return g.scores.count ? figureTr(g.kr20, 2) : QStringLiteral("—");
         },
         false},
        {"ozet-net-ortalama", QStringLiteral("Net ortalaması"), of(net, &Summary::mean, 2),
         [](const GroupResult& g) { return of(g.net, &Summary::mean, 2); }, true},
        {"ozet-net-ortanca", QStringLiteral("Net ortancası"), of(net, &Summary::median, 2),
         [](const GroupResult& g) { return of(g.net, &Summary::median, 2); }, true},
        {"ozet-net-sapma", QStringLiteral("Net standart sapması"), of(net, &Summary::sd, 2),
         [](const GroupResult& g) { return of(g.net, &Summary::sd, 2); }, true},
        {"ozet-net-en-dusuk", QStringLiteral("En düşük net"), of(net, &Summary::lowest, 2),
         [](const GroupResult& g) { return of(g.net, &Summary::lowest, 2); }, true},
        {"ozet-net-en-yuksek", QStringLiteral("En yüksek net"), of(net, &Summary::highest, 2),
         [](const GroupResult& g) { return of(g.net, &Summary::highest, 2); }, true},
    };
    for (const Row& r : rows) {
        if (r.net && a.netDivisor == 0) continue;
        out += QStringLiteral("<tr id=\"%1\"><th>").arg(QLatin1StringView(r.id));
        appendEscaped(out, r.name);
        out += QLatin1StringView("</th>");
        decimalCell(out, r.all);
        // The same condition and order as in the header, so the cells stay under their booklets.
        if (booklets)
            for (const GroupResult& g : a.groups) decimalCell(out, r.ofGroup(g));
        out += QLatin1StringView("</tr>\n");
    }
    out += QLatin1StringView("</tbody>\n</table>\n");
    if (a.groups.size() > 1)
        out += QStringLiteral(
            "<p class=\"note\">Kitapçıkların soruları ayrı anahtarlarla puanlandığından KR-20 "
            "her kitapçık için ayrı verilir.</p>\n");
}

// Each row walks through all students, adding up their counts for one test and collecting their
// nets for a summary. The subjects of a student and of a group are indexed like a.subjects, so all
// three have to keep the same order.
void subjectTable(QString& out, const Analysis& a) {
    if (a.subjects.empty()) return;
    const bool net = a.netDivisor > 0;
    out += QStringLiteral("<h2>Testler</h2>\n<table id=\"testler\">\n<thead><tr>");
    headerCell(out, QStringLiteral("Test"));
    headerCell(out, QStringLiteral("Sorular"));
    headerCell(out, QStringLiteral("Puanlanan soru"), true);
    for (const char* h : {"Ortalama D", "Ortalama Y", "Ortalama B"})
        headerCell(out, QString::fromUtf8(h), true);
    if (net) {
        headerCell(out, QStringLiteral("Ortalama net"), true);
        headerCell(out, QStringLiteral("Net standart sapması"), true);
    }
    headerCell(out, QStringLiteral("KR-20"), true);
    out += QLatin1StringView("</tr></thead>\n<tbody>\n");
    const double n = static_cast<double>(a.students.size());
    for (std::size_t k = 0; k < a.subjects.size(); ++k) {
        const Subject& s = a.subjects[k];
        double right = 0, wrong = 0, blank = 0;
        std::vector<double> nets;
        for (const StudentResult& st : a.students) {
            const Counts& c = st.subjects[k];
            right += c.right;
            // Multiple marks count as wrong, as the note under the table and the net rule say.
            wrong += c.wrong + c.multiple;
            blank += c.blank;
            nets.push_back(netOf(c, a.netDivisor));
        }
        const Summary netSummary = summarize(std::move(nets));
        out += QStringLiteral("<tr id=\"test-%1\">").arg(k + 1);
        textCell(out, s.name);
        textCell(out, s.span);
        // Booklets can differ in how many questions were scored, so the distinct counts are
        // joined: 20, 19 and 20 give "20 / 19".
        QStringList scored;
        for (const GroupResult& g : a.groups) {
            const QString count = QString::number(g.subjects[k].scoredCount);
            if (!scored.contains(count)) scored << count;
        }
        countCell(out, scored.join(QStringLiteral(" / ")));
        // The average is over all students: 45 right answers from 4 students give "11,25". With no
        // students the test on n avoids a division by zero.
        for (double sum : {right, wrong, blank})
            decimalCell(out, n > 0 ? decimalTr(sum / n, 2) : QStringLiteral("—"));
        if (net) {
            decimalCell(out, of(netSummary, &Summary::mean, 2));
            decimalCell(out, of(netSummary, &Summary::sd, 2));
        }
        // One group has one figure, aligned on its comma. Several go into one cell as text, such
        // as "A 0,81; B 0,77", since each booklet is scored by its own key.
        if (a.groups.size() == 1) {
            decimalCell(out, a.students.empty() ? QStringLiteral("—")
                                                : figureTr(a.groups.front().subjects[k].kr20, 2));
        } else {
            QStringList each;
            for (const GroupResult& g : a.groups)
                each << g.booklet + u' ' +
                            (g.scores.count ? figureTr(g.subjects[k].kr20, 2)
                                            : QStringLiteral("—"));
            countCell(out, each.join(QStringLiteral("; ")));
        }
        out += QLatin1StringView("</tr>\n");
    }
    out += QLatin1StringView("</tbody>\n</table>\n");
    out += QStringLiteral(
        "<p class=\"note\">Y: yanlış ve çoklu işaretli cevaplar. Bir testin sorularının "
        "güçlük ve ayırt ediciliği o testin ham puanıyla hesaplanır.</p>\n");
}

// The wording states rules that other code computes, so a change to the scoring, the ranking or
// the flagging has to be made here too. Only the net paragraph and one word of the ranking
// paragraph depend on the analysis.
QString definitions(const Analysis& a) {
    QString d = QStringLiteral(
        R"(<h2>Tanımlar</h2>
<p class="note">Puan: doğru sayısı × doğru cevap başına puan. Anahtarı boş (ya da çoklu işaretli) soru
puanlanmaz. Boş: işaretsiz; çoklu: birden çok işaretli; ikisi de doğru sayılmaz. Ham puan:
doğru sayısı.</p>
)");
    if (a.netDivisor > 0)
        d += QStringLiteral(
                 "<p class=\"note\">Net: doğru − yanlış / %1; çoklu işaretli cevap yanlış "
                 "sayılır, boş cevap sayılmaz. Öğrenciler nete göre sıralanır.</p>\n")
                 .arg(a.netDivisor);
    // This block goes in without arg, which would read its "%27" as a placeholder.
    d += QStringLiteral(
        R"(<p class="note">Güçlük: soruyu doğru cevaplayanların, o anahtarla puanlanan bütün öğrencilere oranı.</p>
<p class="note">Ayırt edicilik (madde-toplam r): nokta-çift serili korelasyon r = (M<sub>d</sub> − M<sub>y</sub>) / s × √(p × q);
M<sub>d</sub> soruyu doğru cevaplayanların, M<sub>y</sub> ötekilerin ortalama ham puanı (soru ham puandan
çıkarılmadan), p güçlük, q = 1 − p, s ham puanların standart sapması. Madde-kalan r: aynı korelasyon, sorunun
kendisi ham puandan çıkarılarak. Üst-alt D: ham puanı en yüksek %27'nin güçlüğü − en düşük %27'nin güçlüğü
(grup N × 0,27'nin yuvarlağı kadar öğrenci; sınırda eşit puanlı öğrenciler kalan yeri eşit paylaşır). Ayırt
edicilik 0,20'nin altında, negatif ya da hesaplanamayan (herkes doğru ya da kimse doğru değil) sorular işaretlidir.</p>
<p class="note">KR-20 = k / (k − 1) × (1 − Σ p × q / s²); k puanlanan soru sayısı, s² ham puanların varyansı.</p>
<p class="note">Standart sapma ve varyans bütün öğrenciler üzerinden (N'ye bölünerek) hesaplanır. Ortanca:
puanlar sıralandığında ortadaki değer (çift sayıda kağıtta ortadaki ikisinin ortalaması).</p>
)");
    // arg binds to this literal alone, before the text is appended, so it does not touch the "%27"
    // already in d.
    d +=
        QStringLiteral(
            "<p class=\"note\">Sıra: öğrencinin veri dosyasındaki satırı. Genel sıra: %1 daha "
            "yüksek olanların sayısı + 1; eşit olanlar aynı sırayı paylaşır. Yüzdelik: 100 × (daha "
            "düşük olanlar + eşit olanların yarısı, öğrencinin kendisi de) / öğrenci sayısı. Sınıf "
            "sırası ve sınıf yüzdeliği aynı kuralla, öğrencinin sınıfı içinde.</p>\n")
            .arg(a.netDivisor > 0 ? QStringLiteral("neti") : QStringLiteral("puanı"));
    return d;
}

}  // namespace

QByteArray htmlReport(const ReportTables& t, const ReportContext& c) {
    const Analysis& a = *t.analysis;
    // Serves only the size estimate below: above kPageStudents the student rows count as zero.
    const std::size_t shown = a.students.size() <= kPageStudents ? a.students.size() : 0;
    QString out;
    // A guess that saves regrowing the string, not a limit. With 30 students, 10 entries in
    // t.students and 2 groups of 40 questions it is 8192 + 13200 + 20800 = 42192 characters.
    out.reserve(static_cast<qsizetype>(8192 + shown * (t.students.size() * 40 + 40) +
                                       a.groups.size() * a.questions.size() * 260));
    // The XHTML namespace and the closed meta element keep this head readable as XML too. The
    // style goes in unescaped, so it must hold no "<" or "&".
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
    subjectTable(out, a);
    classSection(out, t);
    out += QStringLiteral("<h2>Puan dağılımı</h2>\n");
    out += histogramSvg(a);
    questionSection(out, a, c);
    out += definitions(a);
    studentSections(out, t, c);
    out += QLatin1StringView("</body>\n</html>\n");
    // The encoding has to agree with the charset named in the head.
    return out.toUtf8();
}

}  // namespace varnel::report
