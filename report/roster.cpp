/*
 * Turns a class list in CSV form into a Roster. The header record gives each column a role once
 * (number, name, class or extra), and the later records are then read through those column
 * indexes. Records are cut with the delimiter found in the first non-empty line, and blank ones
 * are dropped before the header is taken. Numbers are stored as written, but matchKey decides
 * whether two of them are the same. An error is thrown as a ReportError, so a caller gets a
 * complete roster or none.
 */
#include "report/roster.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "report/csv_text.h"
#include "report/folded_name.h"
#include "report/input_text.h"
#include "report/report_error.h"

namespace varnel::report {

namespace {

// Looked up with the result of foldedName, so a spelling added here must be in that folded form or
// it will not match.
const QSet<QString>& numberHeaders() {
    static const QSet<QString> names{QStringLiteral("no"),
                                     QStringLiteral("numara"),
                                     QStringLiteral("numarasi"),
                                     QStringLiteral("ogrenci no"),
                                     QStringLiteral("ogrenci numarasi"),
                                     QStringLiteral("ogr no"),
                                     QStringLiteral("okul no"),
                                     QStringLiteral("okul numarasi"),
                                     QStringLiteral("number"),
                                     QStringLiteral("student number"),
                                     QStringLiteral("id")};
    return names;
}

const QSet<QString>& nameHeaders() {
    static const QSet<QString> names{QStringLiteral("ad soyad"),
                                     QStringLiteral("adi soyadi"),
                                     QStringLiteral("ad soyadi"),
                                     QStringLiteral("adi soyad"),
                                     QStringLiteral("ad ve soyad"),
                                     QStringLiteral("adi ve soyadi"),
                                     QStringLiteral("isim"),
                                     QStringLiteral("isim soyisim"),
                                     QStringLiteral("ogrenci"),
                                     QStringLiteral("ogrenci adi"),
                                     QStringLiteral("ogrenci adi soyadi"),
                                     QStringLiteral("ogrenci ad soyad"),
                                     QStringLiteral("name")};
    return names;
}

// Kept apart from nameHeaders because a first-name column counts as the name only when the list
// has no full-name column.
bool isFirstName(const QString& h) {
    return h == u"ad" || h == u"adi";
}

bool isSurname(const QString& h) {
    return h == u"soyad" || h == u"soyadi" || h == u"soyisim" || h == u"soyismi";
}

bool isClass(const QString& h) {
    static const QSet<QString> names{
        QStringLiteral("sinif"),         QStringLiteral("sinifi"),
        QStringLiteral("sube"),          QStringLiteral("subesi"),
        QStringLiteral("sinif sube"),    QStringLiteral("sinifi subesi"),
        QStringLiteral("sinif ve sube"), QStringLiteral("class")};
    return names.contains(h);
}

// Takes the columns in the order given, which need not be their order in the file. A record too
// short for a column gives an empty value, and empty values are skipped so that no stray glue
// appears: class "9" with an empty section gives "9", not "9-".
QString joined(const QStringList& fields, const std::vector<int>& columns, QStringView glue) {
    QStringList parts;
    for (int c : columns) {
        const QString v = fields.value(c).trimmed();
        if (!v.isEmpty()) parts << v;
    }
    return parts.join(glue);
}

}  // namespace

// Only text made up of the digits 0 to 9 loses its zeros: "0042" becomes "42", while "00A1" stays
// as it is. Blank input gives an empty key.
QString matchKey(QStringView number) {
    const QStringView t = number.trimmed();
    bool digits = !t.isEmpty();
    for (QChar c : t) digits = digits && c >= u'0' && c <= u'9';
    if (!digits) return t.toString();
    // Stopping one short of the end keeps the last digit, so "000" becomes "0" rather than an
    // empty key.
    qsizetype zeros = 0;
    while (zeros + 1 < t.size() && t[zeros] == u'0') ++zeros;
    return t.mid(zeros).toString();
}

Roster readRoster(const QString& path) {
    const QString what = QStringLiteral("Sınıf listesi");
    const QString text = listFileText(path, what);
    // The delimiter is told by the first line that holds anything.
    qsizetype start = 0;
    while (start < text.size() && (text[start] == u'\r' || text[start] == u'\n')) ++start;
    qsizetype firstEnd = start;
    while (firstEnd < text.size() && text[firstEnd] != u'\r' && text[firstEnd] != u'\n') ++firstEnd;
    const QChar delimiter = csvDelimiter(QStringView(text).mid(start, firstEnd - start));
    std::vector<CsvRecord> records = csvRecords(text, delimiter);
    const auto blank = [](const CsvRecord& r) {
        for (const QString& f : r.fields)
            if (!f.trimmed().isEmpty()) return false;
        return true;
    };
    // Must come before the header is taken, so that a row of bare delimiters above it is not read
    // as the header, and one further down does not fail as a row without a number. Each record
    // carries its own line, so messages still name the right place after the removal.
    std::erase_if(records, blank);
    if (records.empty()) throw ReportError{QStringLiteral("%1 boş: %2").arg(what, path)};

    Roster roster;
    roster.file = path;
    const QStringList& header = records.front().fields;
    int number = -1;
    std::vector<int> name, first, last, klass;
    for (int c = 0; c < header.size(); ++c) {
        const QString h = foldedName(header[c]);
        // The first number column wins. A second one matches none of the tests below and ends up
        // among the extras.
        if (number < 0 && numberHeaders().contains(h))
            number = c;
        else if (nameHeaders().contains(h))
            name.push_back(c);
        else if (isFirstName(h))
            first.push_back(c);
        else if (isSurname(h))
            last.push_back(c);
        else if (isClass(h))
            klass.push_back(c);
    }
    if (number < 0) {
        QStringList found;
        for (const QString& h : header) found << QStringLiteral("\"%1\"").arg(h.trimmed());
        throw ReportError{QStringLiteral("%1 %2: numara sütunu yok. İlk satır sütunları "
                                         "adlandırmalı: \"Numara\" (ya da \"Öğrenci No\", "
                                         "\"No\"), \"Adı Soyadı\", \"Sınıf\"... Bulunan "
                                         "sütunlar: %3.")
                              .arg(what, path, found.join(QStringLiteral(", ")))};
    }
    // A name of its own column wins; else the first name and the surname together.
    if (name.empty()) {
        // Puts the surname after the first name even when the file has them the other way round:
        // with the surname in column 0 and the first name in column 1, name becomes {1, 0}. When a
        // full-name column exists, separate first name and surname columns fall to the extras
        // instead.
        name = first;
        name.insert(name.end(), last.begin(), last.end());
    }
    roster.numberHeader = header[number].trimmed();
    std::vector<int> extras;
    const auto among = [](const std::vector<int>& columns, int c) {
        return std::find(columns.begin(), columns.end(), c) != columns.end();
    };
    for (int c = 0; c < header.size(); ++c) {
        if (c == number || among(name, c) || among(klass, c)) continue;
        extras.push_back(c);
        // An unnamed column is kept under its position counted from 1, so index 2 becomes "Sütun
        // 3".
        roster.extraHeaders << (header[c].trimmed().isEmpty()
                                    ? QStringLiteral("Sütun %1").arg(c + 1)
                                    : header[c].trimmed());
    }

    // From match key to the line that first used it, so that the error for a repeated number can
    // name both lines. "0042" and "42" clash here.
    QHash<QString, int> lineOf;
    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        RosterEntry e;
        e.line = record.line;
        e.number = record.fields.value(number).trimmed();
        // A record that ends before the number column also comes out empty and is refused here.
        if (e.number.isEmpty())
            throw ReportError{QStringLiteral("%1 %2, %3. satır: numara boş.")
                                  .arg(what, path, QString::number(e.line))};
        const QString key = matchKey(e.number);
        if (const auto seen = lineOf.constFind(key); seen != lineOf.constEnd())
            throw ReportError{
                // The arguments go in through one arg call, which replaces the markers in a single
                // pass, so a "%1" inside the path is not taken for a marker.
                QStringLiteral("%1 %2, %3. satır: %4 numarası %5. satırda da var.")
                    .arg(what, path, QString::number(e.line), e.number, QString::number(*seen))};
        lineOf.insert(key, e.line);
        e.name = joined(record.fields, name, u" ");
        e.klass = joined(record.fields, klass, u"-");
        // Adds a value for each extra column even when the record is short, which keeps extras the
        // same length as extraHeaders and lets both share an index.
        for (int c : extras) e.extras << record.fields.value(c).trimmed();
        roster.entries.push_back(std::move(e));
    }
    return roster;
}

}  // namespace varnel::report
