/*
 * Turns the bytes of a class list into a Roster, or into the problems that keep it from being
 * used. The bytes are decoded to text, the header line settles the separator, and the text is cut
 * into records, the first of which is the header. Header fields are given kinds, and the rows
 * after it are read by position against them. Problems of rows are gathered to the end, so that
 * one reading names them together, but a single one withholds the whole roster.
 */
#include "center/roster_file.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <map>

#include "text/cp1254.h"

namespace varnel::center {

namespace {

// Other is no error: such a column's header and values are carried along as extras.
enum class Column { Number, Name, Class, Room, Other };

// A header's name without case, blanks, punctuation or Turkish letters: "Öğrenci No",
// "ÖĞRENCİ_NO" and "ogrenci no" agree.
QString headerWord(const QString& name) {
    // "SINIF" ends as "sinif" whether its "I" is lowered to "ı" or to "i". The two strings below
    // pair letters by position, so a letter added to one needs its partner at the same place in
    // the other.
    const QString lower = QLocale(QLocale::Turkish).toLower(name);
    static const QString kTurkish = QStringLiteral("çğıöşü"), kPlain = QStringLiteral("cgiosu");
    QString out;
    for (const QChar c : lower) {
        const qsizetype k = kTurkish.indexOf(c);
        if (k >= 0)
            out += kPlain[k];
        else if (c.isLetterOrNumber())
            out += c;
    }
    return out;
}

Column columnOf(const QString& header) {
    // Keys must be spelled as headerWord leaves them. A key "sınıf" would never be found, since
    // that header is looked up as "sinif".
    static const std::map<QString, Column> kNames = {
        {QStringLiteral("numara"), Column::Number},
        {QStringLiteral("numarasi"), Column::Number},
        {QStringLiteral("no"), Column::Number},
        {QStringLiteral("ogrencino"), Column::Number},
        {QStringLiteral("ogrencinumarasi"), Column::Number},
        {QStringLiteral("okulno"), Column::Number},
        {QStringLiteral("okulnumarasi"), Column::Number},
        {QStringLiteral("number"), Column::Number},
        {QStringLiteral("ad"), Column::Name},
        {QStringLiteral("adi"), Column::Name},
        {QStringLiteral("adsoyad"), Column::Name},
        {QStringLiteral("adisoyadi"), Column::Name},
        {QStringLiteral("adivesoyadi"), Column::Name},
        {QStringLiteral("advesoyad"), Column::Name},
        {QStringLiteral("soyad"), Column::Name},
        {QStringLiteral("soyadi"), Column::Name},
        {QStringLiteral("soyisim"), Column::Name},
        {QStringLiteral("isim"), Column::Name},
        {QStringLiteral("isimsoyisim"), Column::Name},
        {QStringLiteral("ogrenci"), Column::Name},
        {QStringLiteral("ogrenciadi"), Column::Name},
        {QStringLiteral("name"), Column::Name},
        {QStringLiteral("sinif"), Column::Class},
        {QStringLiteral("sinifi"), Column::Class},
        {QStringLiteral("sube"), Column::Class},
        {QStringLiteral("subesi"), Column::Class},
        {QStringLiteral("sinifsube"), Column::Class},
        {QStringLiteral("class"), Column::Class},
        {QStringLiteral("salon"), Column::Room},
        {QStringLiteral("salonu"), Column::Room},
        {QStringLiteral("sinavsalonu"), Column::Room},
        {QStringLiteral("oda"), Column::Room},
        {QStringLiteral("derslik"), Column::Room},
        {QStringLiteral("room"), Column::Room},
    };
    const auto it = kNames.find(headerWord(header));
    return it == kNames.end() ? Column::Other : it->second;
}

QString decoded(const QByteArray& bytes) {
    auto utf8 = QStringDecoder(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // The decoder reports errors only once decode has run. Text in plain ASCII reads the same in
    // both encodings.
    if (utf8.hasError()) text = fromCp1254(bytes);
    // A byte order mark left in front would make the first field non-empty, and records() would
    // then take that field's opening quote as text.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

// The separator the header uses most, outside quotes.
QChar separatorOf(const QString& text) {
    int semicolons = 0, commas = 0, tabs = 0;
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote flips the state twice and so leaves it as it was.
        if (c == u'"') quoted = !quoted;
        if (quoted) continue;
        if (c == u'\n' || c == u'\r') break;
        semicolons += c == u';';
        commas += c == u',';
        tabs += c == u'\t';
    }
    // A tab or a comma must lead outright; a tie, or a header of one column, falls to ";".
    // "numara;ad,soyad;salon" counts two semicolons and one comma, so ";" is taken.
    if (tabs > semicolons && tabs > commas) return u'\t';
    return commas > semicolons ? u',' : u';';
}

struct Record {
    QStringList fields;
    int line = 0;  // where it begins, from 1
};

// Fields in double quotes may hold the separator, line ends and doubled quotes.
std::vector<Record> records(const QString& text, QChar separator) {
    std::vector<Record> out;
    Record current{{}, 1};
    QString field;
    bool quoted = false, any = false;
    int line = 1;
    // Closes the field and its record. A line of blank fields, such as ";;", is dropped unless a
    // quote opened a field in it. `line` must be advanced before the call, because the next record
    // takes its starting line from it here.
    const auto endRecord = [&] {
        current.fields << field;
        bool blank = true;
        for (const QString& f : current.fields) blank = blank && f.trimmed().isEmpty();
        if (!blank || any) out.push_back(current);
        current = {{}, line};
        field.clear();
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Tested before the closing quote, or the field "a""b" would end after its a; it gives
            // a"b.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                // Counted inside quotes too, so that later records still name their true line; CR
                // LF counts once, by its LF.
                if (c == u'\n') ++line;
                field += c;
            }
            continue;
        }
        if (c == u'"' && field.isEmpty()) {
            // Quotes are the field's only when they open it; elsewhere they are text.
            quoted = true;
            any = true;
        } else if (c == separator) {
            current.fields << field;
            field.clear();
        } else if (c == u'\r' || c == u'\n') {
            // CR LF is one line end; counted as two, it would push the reported line numbers off
            // by one more with each row.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            ++line;
            endRecord();
        } else {
            field += c;
        }
    }
    // Takes in a last line that has no line end. Text that closes with one leaves nothing here, so
    // no empty record follows.
    if (!field.isEmpty() || !current.fields.isEmpty() || any) endRecord();
    return out;
}

}  // namespace

QString rosterMatchKey(const QString& number) {
    const QString t = number.trimmed();
    if (t.isEmpty()) return t;
    for (const QChar c : t)
        if (c < u'0' || c > u'9') return t;
    // Stops before the last digit, so that a number of zeros keeps one: "007" gives "7" and "000"
    // gives "0".
    qsizetype zeros = 0;
    while (zeros + 1 < t.size() && t[zeros] == u'0') ++zeros;
    return t.mid(zeros);
}

RosterRead parseRoster(const QByteArray& bytes) {
    RosterRead read;
    const QString text = decoded(bytes);
    const std::vector<Record> all = records(text, separatorOf(text));
    if (all.empty()) {
        read.problems << QStringLiteral("liste boş: başlık satırı yok");
        return read;
    }
    const QStringList header = all.front().fields;
    std::vector<Column> kinds;
    int numberColumn = -1;
    Roster roster;
    for (int k = 0; k < header.size(); ++k) {
        Column kind = columnOf(header[k]);
        // The first number column identifies the student; a later one, say "okul no" after "no",
        // is kept as an extra.
        if (kind == Column::Number && numberColumn >= 0) kind = Column::Other;
        if (kind == Column::Number) numberColumn = k;
        if (kind == Column::Other) roster.extraColumns << header[k].trimmed();
        kinds.push_back(kind);
    }
    if (numberColumn < 0) {
        read.problems << QStringLiteral(
                             "başlıkta numara sütunu yok (\"numara\", \"no\" ya da "
                             "\"öğrenci no\"); başlık: ") +
                             header.join(QStringLiteral(", "));
        return read;
    }
    std::map<QString, int> seen;  // match key -> line
    for (std::size_t r = 1; r < all.size(); ++r) {
        const Record& record = all[r];
        const QString where = QStringLiteral("satır ") + QString::number(record.line) + u':';
        // Surplus fields have no column to go to. A short row is accepted: value(k) below gives an
        // empty string for what it lacks.
        if (record.fields.size() > header.size()) {
            read.problems << where + QStringLiteral(" başlıktan çok alan var (") +
                                 QString::number(record.fields.size()) + u'/' +
                                 QString::number(header.size()) + u')';
            continue;
        }
        RosterEntry e;
        QStringList classes, names;
        for (int k = 0; k < header.size(); ++k) {
            const QString value = record.fields.value(k).trimmed();
            switch (kinds[static_cast<std::size_t>(k)]) {
                case Column::Number:
                    e.number = value;
                    break;
                case Column::Name:
                    // Blank parts are left out so that the joins below add no stray mark: classes
                    // "9" and "A" give "9/A", "9" and a blank give "9".
                    if (!value.isEmpty()) names << value;
                    break;
                case Column::Class:
                    if (!value.isEmpty()) classes << value;
                    break;
                case Column::Room:
                    e.room = value;
                    break;
                case Column::Other:
                    // Blanks are kept here, since a skipped one would shift the later values
                    // against extraColumns.
                    e.extra << value;
                    break;
            }
        }
        e.name = names.join(u' ');
        e.className = classes.join(u'/');
        if (e.number.isEmpty()) {
            read.problems << where + QStringLiteral(" numara yok");
            continue;
        }
        e.matchKey = rosterMatchKey(e.number);
        // Compared by match key, so "007" and "7" are the same student twice.
        if (const auto it = seen.find(e.matchKey); it != seen.end()) {
            read.problems << where + QStringLiteral(" numara ") + e.number +
                                 QStringLiteral(" listede ikinci kez (ilki satır ") +
                                 QString::number(it->second) + u')';
            continue;
        }
        seen[e.matchKey] = record.line;
        roster.entries.push_back(std::move(e));
    }
    // A header without rows is no problem and gives an empty roster.
    if (read.problems.isEmpty()) read.roster = std::move(roster);
    return read;
}

RosterRead readRosterFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        RosterRead read;
        read.problems << path + QStringLiteral(": okunamadı: ") + file.errorString();
        return read;
    }
    RosterRead read = parseRoster(file.readAll());
    for (QString& p : read.problems) p = path + QStringLiteral(": ") + p;
    return read;
}

}  // namespace varnel::center
