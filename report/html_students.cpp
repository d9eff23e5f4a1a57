/*
 * Writes the student and class parts of the report page by appending markup to one growing string,
 * so the order of the calls is the order on the page. studentSections opens the section, writes
 * the student tables or a note in their place, then adds the booklet, missing and not-on-list
 * tables before closing it. Rows travel as indexes into the analysis or the roster, not as copies
 * of the records. Tables start through a shared head writer that leaves the table element open,
 * and the caller closes it. classSection stands apart and works from figures already computed per
 * class.
 */
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

#include "report/figures.h"
#include "report/html_cells.h"
#include "report/html_report.h"
#include "report/html_sections.h"
#include "report/markup.h"
#include "report/ranking.h"

namespace varnel::report {

namespace {

// Gives students without a class a visible heading, since an empty h3 would leave their table
// unnamed.
QString className(const QString& name) {
    return name.isEmpty() ? QStringLiteral("Sınıfı yok") : name;
}

// Leaves the table element open: the caller adds the body, and a foot if it wants one, and then
// closes it. `numeric` needs an entry for each header, because it is indexed without a check.
void tableHead(QString& out, const QString& id, const QStringList& headers,
               const std::vector<bool>& numeric) {
    out += QStringLiteral("<table id=\"%1\">\n<thead><tr>").arg(id);
    for (qsizetype h = 0; h < headers.size(); ++h)
        headerCell(out, headers[h], numeric[static_cast<std::size_t>(h)]);
    out += QLatin1StringView("</tr></thead>\n");
}

// `rows` holds indexes into the analysis's students and sets the row order. An empty `footer`
// leaves the means row out; otherwise it is that row's label.
void studentTable(QString& out, const ReportTables& t, const QString& id,
                  const std::vector<int>& rows, const QString& footer) {
    const Analysis& a = *t.analysis;
    QStringList headers;
    std::vector<bool> numeric;
    for (const StudentColumn& col : t.students) {
        headers << col.header;
        numeric.push_back(col.kind != ColumnKind::Text);
    }
    tableHead(out, id, headers, numeric);
    if (!footer.isEmpty()) {
        // The class's means of the figures that have one, under the table.
        out += QStringLiteral("<tfoot><tr id=\"%1-ortalama\">").arg(id);
        // The label goes into the first column that has no mean, and later such columns get an
        // empty cell, so the foot keeps as many cells as the head.
        bool named = false;
        for (const StudentColumn& col : t.students) {
            if (!col.averaged) {
                textCell(out, named ? QString() : footer);
                named = true;
                continue;
            }
            double sum = 0;
            for (int k : rows)
                sum += col.value(a.students[static_cast<std::size_t>(k)]).number.value_or(0);
            // Scores of 60 and 75 give 135 / 2 = 67.5. With no rows a dash stands in, which avoids
            // dividing by zero.
            decimalCell(
                out, rows.empty() ? QStringLiteral("—") : decimalTr(sum / double(rows.size()), 2));
        }
        out += QLatin1StringView("</tr></tfoot>\n");
    }
    out += QLatin1StringView("<tbody>\n");
    for (int k : rows) {
        const StudentResult& s = a.students[static_cast<std::size_t>(k)];
        out += QLatin1StringView("<tr>");
        for (const StudentColumn& col : t.students) columnCell(out, col.value(s), col.kind);
        out += QLatin1StringView("</tr>\n");
    }
    out += QLatin1StringView("</tbody>\n</table>\n");
}

// Groups the digits the Turkish way, so 2000 reads 2.000.
QString countText(std::size_t n) {
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(static_cast<qulonglong>(n));
}

// Takes the place of the student table when there are too many rows, and points to the files that
// hold them. The paragraph opened by the first append is closed by whichever ending is chosen
// below.
void capNote(QString& out, const Analysis& a, const ReportContext& c) {
    QStringList files;
    // Only the file's name is kept, so the page does not show the folders of the machine that made
    // it.
    for (const QString& f : {c.csvFile, c.xlsxFile})
        if (!f.isEmpty()) files << QFileInfo(f).fileName();
    out += QStringLiteral(
               "<p class=\"cap\" id=\"ogrenciler-sayfada-yok\">Öğrenci tablosu %1 "
               "satır; sayfa açılırken ve yazdırılırken ağırlaşmasın diye en çok "
               "%2 satır burada gösterilir. ")
               .arg(countText(a.students.size()), countText(kPageStudents));
    out += files.isEmpty() ? QStringLiteral(
                                 "Öğrenci satırlarını --csv ya da --xlsx ile bir dosyaya "
                                 "yazdırın.</p>\n")
                           : QStringLiteral("Öğrenci satırları %1 dosyasında.</p>\n")
                                 .arg(escaped(files.join(QStringLiteral(" ve "))));
}

// Needs a roster and writes nothing without one. With a roster the heading appears even if nobody
// is missing, and the note then carries the id the table would have had.
void missingTable(QString& out, const ReportTables& t, const ReportContext& c) {
    const ClassList& list = *t.list;
    if (!list.roster) return;
    const Roster& roster = *list.roster;
    // A copy, because the tables are const and the sort below reorders the rows.
    std::vector<int> rows = list.missing;
    // The stable sort keeps the incoming order within a class.
    if (c.byClass)
        std::stable_sort(rows.begin(), rows.end(), [&](int x, int y) {
            const QString& p = roster.entries[static_cast<std::size_t>(x)].klass;
            const QString& q = roster.entries[static_cast<std::size_t>(y)].klass;
            // Puts students without a class last. Two empty classes compare as equal, which the
            // sort needs for a consistent order: "9A" against "" is true, "" against "9A" false,
            // "" against "" false.
            if (p.isEmpty() || q.isEmpty()) return q.isEmpty() && !p.isEmpty();
            return classBefore(p, q);
        });
    out += QStringLiteral("<h2>Listede olup kağıdı olmayanlar</h2>\n");
    if (rows.empty()) {
        out += QStringLiteral(
            "<p class=\"note\" id=\"kagidi-olmayanlar\">Listedeki her "
            "öğrencinin kağıdı var.</p>\n");
        return;
    }
    tableHead(out, QStringLiteral("kagidi-olmayanlar"),
              {QStringLiteral("Liste satırı"), roster.numberHeader, QStringLiteral("Adı Soyadı"),
               QStringLiteral("Sınıf")},
              {true, false, false, false});
    out += QLatin1StringView("<tbody>\n");
    for (std::size_t i = 0; i < rows.size() && i < kPageStudents; ++i) {
        const RosterEntry& e = roster.entries[static_cast<std::size_t>(rows[i])];
        out += QLatin1StringView("<tr>");
        countCell(out, QString::number(e.line));
        textCell(out, e.number);
        textCell(out, e.name);
        textCell(out, e.klass);
        out += QLatin1StringView("</tr>\n");
    }
    out += QLatin1StringView("</tbody>\n</table>\n");
}

// Like the missing table it depends on a roster, but its indexes point into the analysed students,
// not into the roster's entries.
void notOnListTable(QString& out, const ReportTables& t, const ReportContext& c) {
    const ClassList& list = *t.list;
    if (!list.roster) return;
    const Analysis& a = *t.analysis;
    out += QStringLiteral("<h2>Numarası listede olmayan kağıtlar</h2>\n");
    if (list.notOnList.empty()) {
        out += QStringLiteral(
            "<p class=\"note\" id=\"listede-olmayanlar\">Her kağıdın numarası "
            "listede.</p>\n");
        return;
    }
    QStringList headers{QStringLiteral("Sıra")};
    std::vector<bool> numeric{true};
    // A field without a caption gets no column. The rows below test the same captions in the same
    // order, so a change here must be made there too or the cells slide under the wrong headers.
    for (const QString& h : {c.idCaption, c.nameCaption, c.bookletCaption})
        if (!h.isEmpty()) {
            headers << h;
            numeric.push_back(false);
        }
    headers << QStringLiteral("Puan");
    numeric.push_back(true);
    // The net column exists only with a positive divisor; the row loop repeats this test.
    if (a.netDivisor > 0) {
        headers << QStringLiteral("Net");
        numeric.push_back(true);
    }
    tableHead(out, QStringLiteral("listede-olmayanlar"), headers, numeric);
    out += QLatin1StringView("<tbody>\n");
    for (std::size_t i = 0; i < list.notOnList.size() && i < kPageStudents; ++i) {
        const StudentResult& s = a.students[static_cast<std::size_t>(list.notOnList[i])];
        out += QLatin1StringView("<tr>");
        countCell(out, QString::number(s.line));
        if (!c.idCaption.isEmpty()) textCell(out, s.id);
        if (!c.nameCaption.isEmpty()) textCell(out, s.name);
        if (!c.bookletCaption.isEmpty()) textCell(out, s.booklet);
        decimalCell(out, scoreTr(s.score));
        if (a.netDivisor > 0) decimalCell(out, decimalTr(s.net, 2));
        out += QLatin1StringView("</tr>\n");
    }
    out += QLatin1StringView("</tbody>\n</table>\n");
}

// Does not depend on a roster, and with no notes it leaves out even the heading.
void bookletTable(QString& out, const ReportTables& t, const ReportContext& c) {
    const Analysis& a = *t.analysis;
    if (a.bookletNotes.empty()) return;
    out += QStringLiteral("<h2>Kitapçığı okunamayan kağıtlar</h2>\n");
    QStringList headers{QStringLiteral("Sıra")};
    std::vector<bool> numeric{true};
    if (!c.idCaption.isEmpty()) {
        headers << c.idCaption;
        numeric.push_back(false);
    }
    headers << QStringLiteral("İşaret") << QStringLiteral("Sorun") << QStringLiteral("Ne yapıldı");
    numeric.insert(numeric.end(), {false, false, false});
    tableHead(out, QStringLiteral("kitapcik-sorunlari"), headers, numeric);
    out += QLatin1StringView("<tbody>\n");
    for (const BookletNote& n : a.bookletNotes) {
        out += QLatin1StringView("<tr>");
        countCell(out, QString::number(n.line));
        if (!c.idCaption.isEmpty()) textCell(out, n.id);
        // The quotes keep a mark made of spaces visible in the cell.
        textCell(out, QStringLiteral("\"%1\"").arg(n.marked));
        textCell(out, n.why);
        textCell(out, n.skipped ? QStringLiteral("Puanlanmadı")
                                : QStringLiteral("%1 kitapçığından puanlandı").arg(n.scoredAs));
        out += QLatin1StringView("</tr>\n");
    }
    out += QLatin1StringView("</tbody>\n</table>\n");
}

}  // namespace

void studentSections(QString& out, const ReportTables& t, const ReportContext& c) {
    const Analysis& a = *t.analysis;
    // The student tables are wide: on paper they take A4 across.
    out += QStringLiteral("<section class=\"liste\">\n<h2>Öğrenciler</h2>\n");
    // The size test comes before the choice by class, so a capped page has no class tables either.
    // Exactly 2000 students still get their table; 2001 get the note.
    if (a.students.size() > kPageStudents) {
        capNote(out, a, c);
    } else if (!c.byClass) {
        studentTable(out, t, QStringLiteral("ogrenciler"), t.order, {});
    } else {
        // One table a class, in the order of the student tables, each with its means.
        int number = 0;
        // Cuts the order into runs of equal class, which relies on the order already being grouped
        // by class; a class that came back later would start a second table. Classes 9A, 9A, 9B
        // give ogrenciler-1 with two rows and ogrenciler-2 with one.
        for (std::size_t i = 0; i < t.order.size();) {
            const QString klass = a.students[static_cast<std::size_t>(t.order[i])].klass;
            std::vector<int> rows;
            // The first pass matches by definition, so each round takes at least one row and the
            // outer loop ends.
            while (i < t.order.size() &&
                   a.students[static_cast<std::size_t>(t.order[i])].klass == klass)
                rows.push_back(t.order[i++]);
            out += QStringLiteral("<h3>") + escaped(className(klass)) + QStringLiteral("</h3>\n");
            studentTable(out, t, QStringLiteral("ogrenciler-%1").arg(++number), rows,
                         QStringLiteral("Sınıf ortalaması"));
        }
    }
    bookletTable(out, t, c);
    missingTable(out, t, c);
    notOnListTable(out, t, c);
    out += QLatin1StringView("</section>\n");
}

// Writes nothing, not even the heading, when there are no classes.
void classSection(QString& out, const ReportTables& t) {
    if (t.classes.empty()) return;
    out += QStringLiteral("<h2>Sınıflar</h2>\n<table id=\"siniflar\">\n<thead><tr>");
    for (const ClassColumn& col : t.classColumns)
        headerCell(out, col.header, col.kind != ColumnKind::Text);
    out += QLatin1StringView("</tr></thead>\n<tfoot>");
    // The foot and the body share this writer and the column list used for the head, so their
    // cells line up.
    const auto row = [&](const ClassFigures& f, const QString& id) {
        out += QStringLiteral("<tr id=\"%1\">").arg(id);
        for (const ClassColumn& col : t.classColumns) columnCell(out, col.value(f), col.kind);
        out += QLatin1StringView("</tr>\n");
    };
    // The whole batch goes into the foot, which is written before the body but shown beneath it.
    row(t.whole, QStringLiteral("sinif-tumu"));
    out += QLatin1StringView("</tfoot>\n<tbody>\n");
    // Row ids count from 1 and follow the position in the list, not the class's name.
    for (std::size_t k = 0; k < t.classes.size(); ++k)
        row(t.classes[k], QStringLiteral("sinif-%1").arg(k + 1));
    out += QLatin1StringView("</tbody>\n</table>\n");
}

}  // namespace varnel::report
