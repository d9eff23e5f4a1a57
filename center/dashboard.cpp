/*
 * Reads one exam's progress from the center into a JSON object and turns parts of that object into
 * CSV. dashboardState runs its queries one after another and gives up at the first that fails, so
 * a caller gets a whole state or none. dashboardCsv asks the database nothing: it takes its rows
 * from the state it is given, and tables() says which array and fields make up each file.
 * viewerRoleProblem stands apart and looks at the rights of the connected role.
 */
#include "center/dashboard.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include "center/center_report.h"
#include "center/pg_connection.h"
#include "text/cp1254.h"

namespace varnel::center {

namespace {

// For each query by itself, not for the whole state: a reading made of several slow queries can
// take longer.
constexpr auto kTimeout = std::chrono::seconds(20);
const QByteArray kTime = QByteArrayLiteral("'YYYY-MM-DD HH24:MI:SS'");

// Binds `exam` as $1 unless it is null, which is how a query without parameters is run. An empty
// but not null name is still bound. Nothing with the connection's error when the query fails.
std::optional<PgResult> rowsOf(PgConnection& db, const QByteArray& sql, const QString& exam,
                               QString& error) {
    std::vector<PgParam> params;
    if (!exam.isNull()) params.push_back(PgParam::text(exam));
    std::optional<PgResult> r = db.exec(sql, params, Clock::now() + kTimeout);
    if (r && r->ok()) return r;
    error = db.error();
    return std::nullopt;
}

// Each row of `r` as an object of the columns named, texts unless a name ends in '#'
// (a whole number).
QJsonArray objects(const PgResult& r, const QStringList& names) {
    // The names follow the order of the query's columns, so a change to a SELECT must be made in
    // its list as well. The mark is cut off the key: "sheets#" with the text "12" gives "sheets":
    // 12. A name ending in '?' gives a boolean, true for PostgreSQL's "t".
    QJsonArray out;
    for (int row = 0; row < r.rows(); ++row) {
        QJsonObject o;
        for (int c = 0; c < names.size(); ++c) {
            QString name = names[c];
            if (name.endsWith(u'#')) {
                name.chop(1);
                o[name] = r.text(row, c).toLongLong();
            } else if (name.endsWith(u'?')) {
                name.chop(1);
                o[name] = r.text(row, c) == u"t";
            } else {
                o[name] = r.text(row, c);
            }
        }
        out.append(o);
    }
    return out;
}

// One row a station, whether it is enrolled or has only sent sheets, so one that has sent nothing
// still appears with 0. The rate is the last five minutes' sheets divided by 5: 12 sheets give
// "2.4", a text. The state's cases are tried in order: no status row, reading but silent for more
// than $2 seconds, reading, and otherwise waiting. A station that is not reading is thus never
// shown as unreachable.
const char kStations[] =
    "WITH st AS (SELECT station FROM public.varnel_enrolment WHERE exam = $1"
    "  UNION SELECT DISTINCT station FROM public.varnel_sheets WHERE exam = $1),"
    " c AS (SELECT station, count(*) AS sheets, max(read_at) AS last,"
    "  count(*) FILTER (WHERE read_at > now() - interval '5 minutes') AS recent,"
    "  count(*) FILTER (WHERE unchecked) AS unchecked"
    "  FROM public.varnel_sheets WHERE exam = $1 GROUP BY station)"
    " SELECT st.station, coalesce(c.sheets, 0),"
    "  to_char(coalesce(c.recent, 0) / 5.0, 'FM9999990.0'),"
    "  coalesce(to_char(c.last, 'YYYY-MM-DD HH24:MI:SS'), ''),"
    "  coalesce(s.waiting, 0), coalesce(s.refused, 0), coalesce(c.unchecked, 0),"
    "  coalesce(to_char(s.last_contact, 'YYYY-MM-DD HH24:MI:SS'), ''),"
    "  CASE WHEN s.station IS NULL THEN 'bilinmiyor'"
    "   WHEN s.reading AND s.last_contact < now() - make_interval(secs => $2::integer)"
    "   THEN 'ulaşılamıyor' WHEN s.reading THEN 'okuyor' ELSE 'beklemede' END"
    " FROM st LEFT JOIN c USING (station)"
    " LEFT JOIN public.varnel_station_status s USING (station)"
    " ORDER BY st.station COLLATE \"C\"";

// Blank keys are counted apart and kept out of the distinct ones: sheets with the keys 7, 7, 8 and
// a blank give 4 sheets, 2 keys and 1 blank.
const char kTotals[] =
    "SELECT count(*), count(DISTINCT key) FILTER (WHERE btrim(key) <> ''),"
    " count(*) FILTER (WHERE unchecked), count(*) FILTER (WHERE btrim(key) = '')"
    " FROM public.varnel_sheets WHERE exam = $1";

// The class list against what was read, matched as the key question matches.
const char kReadKeys[] =
    "WITH r AS (SELECT * FROM public.varnel_roster WHERE exam = $1),"
    " s AS (SELECT public.varnel_match_key(key) AS mk, count(*) AS n"
    "  FROM public.varnel_sheets WHERE exam = $1 AND btrim(key) <> '' GROUP BY 1) ";

// Needs kReadKeys in front. There `s` has one row a key, so the join does not multiply students,
// and count(s.mk) skips those without a sheet. In a class of 30 with 28 read, one of them from two
// sheets, the counts are 30, 28, 2 and 1.
const char kGroups[] =
    "SELECT r.room, r.class, count(*), count(s.mk), count(*) - count(s.mk),"
    " count(*) FILTER (WHERE s.n > 1) FROM r LEFT JOIN s ON s.mk = r.match_key"
    " GROUP BY r.room, r.class ORDER BY r.room COLLATE \"C\", r.class COLLATE \"C\"";

// Needs kReadKeys in front, and gives the students that kGroups counts as missing, by the same
// comparison of keys.
const char kMissing[] =
    "SELECT r.room, r.class, r.number, r.name FROM r"
    " WHERE NOT EXISTS (SELECT 1 FROM s WHERE s.mk = r.match_key)"
    " ORDER BY r.room COLLATE \"C\", r.class COLLATE \"C\", r.name, r.number COLLATE \"C\"";

// Complete without kReadKeys. It gives one row a sheet, not a key, so an unlisted key read twice
// stands here twice, the earlier reading first. Blank keys are left out, as they name nobody.
const char kNotListed[] =
    "SELECT v.key, v.station, to_char(v.read_at, 'YYYY-MM-DD HH24:MI:SS')"
    " FROM public.varnel_sheets v WHERE v.exam = $1 AND btrim(v.key) <> ''"
    " AND NOT EXISTS (SELECT 1 FROM public.varnel_roster r WHERE r.exam = $1"
    "  AND r.match_key = public.varnel_match_key(v.key))"
    " ORDER BY v.key COLLATE \"C\", v.read_at";

// One CSV file: `name` is what the address asks for and `rows` the key of its array in the state.
// `headers` and `fields` run in parallel, so a column is added to both at the same place.
struct Table {
    const char* name;
    const char* rows;     // the state's array
    QStringList headers;  // the CSV's header
    QStringList fields;   // the objects' fields, in the same order
};

// Built once, at the first call. The fields must be spelt as dashboardState writes them: one that
// is not in a row comes out as 0.
const std::vector<Table>& tables() {
    static const std::vector<Table> kTables = {
        {"istasyonlar",
         "stations",
         {QStringLiteral("İstasyon"), QStringLiteral("Merkezdeki kağıt"), QStringLiteral("Durum"),
          QStringLiteral("Dakikada (son 5 dakika)"), QStringLiteral("Son kağıt"),
          QStringLiteral("Giden kutusunda"), QStringLiteral("Reddedilen"),
          QStringLiteral("Merkezsiz denetlenen"), QStringLiteral("Son bağlantı")},
         {QStringLiteral("station"), QStringLiteral("sheets"), QStringLiteral("state"),
          QStringLiteral("perMinute"), QStringLiteral("lastSheet"), QStringLiteral("waiting"),
          QStringLiteral("refused"), QStringLiteral("unchecked"), QStringLiteral("lastContact")}},
        {"salonlar",
         "groups",
         {QStringLiteral("Salon"), QStringLiteral("Sınıf"), QStringLiteral("Beklenen"),
          QStringLiteral("Okunan"), QStringLiteral("Eksik"), QStringLiteral("İki kez okunan")},
         {QStringLiteral("room"), QStringLiteral("class"), QStringLiteral("expected"),
          QStringLiteral("read"), QStringLiteral("missing"), QStringLiteral("twice")}},
        {"eksikler",
         "missing",
         {QStringLiteral("Salon"), QStringLiteral("Sınıf"), QStringLiteral("Numara"),
          QStringLiteral("Ad Soyad")},
         {QStringLiteral("room"), QStringLiteral("class"), QStringLiteral("number"),
          QStringLiteral("name")}},
        {"listede-olmayanlar",
         "notListed",
         {QStringLiteral("Numara"), QStringLiteral("İstasyon"), QStringLiteral("Okunduğu an")},
         {QStringLiteral("key"), QStringLiteral("station"), QStringLiteral("readAt")}},
        {"ikinci-okunanlar",
         "duplicates",
         {QStringLiteral("Anahtar"), QStringLiteral("Okuyanlar"), QStringLiteral("Satırlar")},
         {QStringLiteral("key"), QStringLiteral("readings"), QStringLiteral("lines")}},
    };
    return kTables;
}

// Works in two steps, the apostrophe first, so that it stands inside the quotes when both are
// needed. "=1" becomes "'=1". The separator is a semicolon, so a comma needs no quoting, and a;"b"
// becomes "a;""b""".
QString csvField(QString value) {
    // A spreadsheet runs a cell that begins so as a formula.
    if (!value.isEmpty() && QStringLiteral("=+-@\t\r").contains(value.front()))
        value.prepend(u'\'');
    if (value.contains(u';') || value.contains(u'"') || value.contains(u'\n') ||
        value.contains(u'\r'))
        value = u'"' + value.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return value;
}

}  // namespace

// UNION drops repeated names, so an exam appears once even when it has sheets, stations and a
// class list. One with only a class list is found too. The order is by bytes, not by language, so
// it does not depend on the database's locale.
std::optional<QStringList> dashboardExams(PgConnection& db, QString& error) {
    const auto r = rowsOf(db,
                          "SELECT exam FROM (SELECT exam FROM public.varnel_sheets"
                          " UNION SELECT exam FROM public.varnel_enrolment"
                          " UNION SELECT exam FROM public.varnel_rosters) e"
                          " ORDER BY exam COLLATE \"C\"",
                          QString(), error);
    if (!r) return std::nullopt;
    QStringList exams;
    for (int row = 0; row < r->rows(); ++row) exams << r->text(row, 0);
    return exams;
}

// The lists of a class list and their totals are in the state only if the exam has one; the other
// fields are there whenever a state is returned.
std::optional<QJsonObject> dashboardState(PgConnection& db, const QString& asked, QString& error) {
    QJsonObject state;
    state[u"time"] = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const std::optional<QStringList> exams = dashboardExams(db, error);
    if (!exams) return std::nullopt;
    state[u"exams"] = QJsonArray::fromStringList(*exams);
    // No exam asked for: the first the center knows.
    const QString exam = asked.isEmpty() ? exams->value(0) : asked;
    state[u"exam"] = exam;

    // Run directly and not through rowsOf, as it has a second parameter: the seconds of silence
    // after which a reading station counts as unreachable.
    const std::optional<PgResult> stations =
        db.exec(kStations, {PgParam::text(exam), PgParam::text(QString::number(kSilentSeconds))},
                Clock::now() + kTimeout);
    if (!stations || !stations->ok()) {
        error = db.error();
        return std::nullopt;
    }
    state[u"stations"] = objects(
        *stations,
        {QStringLiteral("station"), QStringLiteral("sheets#"), QStringLiteral("perMinute"),
         QStringLiteral("lastSheet"), QStringLiteral("waiting#"), QStringLiteral("refused#"),
         QStringLiteral("unchecked#"), QStringLiteral("lastContact"), QStringLiteral("state")});
    const auto totals = rowsOf(db, kTotals, exam, error);
    if (!totals) return std::nullopt;
    // Gathered over the rest of the function and put into the state only at the end: a QJsonObject
    // is copied on assignment, so what is added to `t` later would not show up there.
    QJsonObject t;
    t[u"sheets"] = totals->text(0, 0).toLongLong();
    t[u"keys"] = totals->text(0, 1).toLongLong();
    t[u"unchecked"] = totals->text(0, 2).toLongLong();
    t[u"blankKeys"] = totals->text(0, 3).toLongLong();
    t[u"stations"] = stations->rows();

    const std::optional<std::vector<DuplicateKey>> twice = duplicateKeys(db, exam, error);
    if (!twice) return std::nullopt;
    QJsonArray duplicates;
    for (const DuplicateKey& d : *twice) {
        // One text a reading, station and time. The 19 characters kept are the length of
        // YYYY-MM-DD HH:MM:SS.
        QStringList readings;
        // The page shows the server's times without their offset, as its other times.
        for (const Reading& r : d.readings) readings << r.station + u' ' + r.readAt.left(19);
        QJsonObject o;
        o[u"key"] = d.key;
        o[u"readings"] = readings.join(QStringLiteral(", "));
        o[u"lines"] = d.sameLines ? QStringLiteral("aynı") : QStringLiteral("farklı");
        duplicates.append(o);
    }
    state[u"duplicates"] = duplicates;
    t[u"duplicates"] = duplicates.size();

    const auto listed =
        rowsOf(db, "SELECT count(*) FROM public.varnel_rosters WHERE exam = $1", exam, error);
    if (!listed) return std::nullopt;
    // Asks whether a list was loaded, not whether it has students: an empty list still gives its
    // arrays, without rows.
    const bool hasRoster = listed->text(0, 0) != u"0";
    state[u"roster"] = hasRoster;
    if (hasRoster) {
        // The opening WITH goes before kGroups and kMissing, so both work from the same match of
        // students and sheets.
        const QByteArray with = kReadKeys;
        const auto groups = rowsOf(db, with + kGroups, exam, error);
        // Each query runs only if the one before succeeded, so `error` keeps the message of the
        // first failure, and the test of notListed below covers all three.
        const auto missing = groups ? rowsOf(db, with + kMissing, exam, error) : std::nullopt;
        const auto notListed = missing ? rowsOf(db, kNotListed, exam, error) : std::nullopt;
        if (!notListed) return std::nullopt;
        state[u"groups"] = objects(*groups, {QStringLiteral("room"), QStringLiteral("class"),
                                             QStringLiteral("expected#"), QStringLiteral("read#"),
                                             QStringLiteral("missing#"), QStringLiteral("twice#")});
        state[u"missing"] = objects(*missing, {QStringLiteral("room"), QStringLiteral("class"),
                                               QStringLiteral("number"), QStringLiteral("name")});
        state[u"notListed"] = objects(*notListed, {QStringLiteral("key"), QStringLiteral("station"),
                                                   QStringLiteral("readAt")});
        // Summed from the groups, so the totals agree with the table on the page. Groups of 30
        // with 28 read and 25 with 25 read give 55, 53 and 2 missing. These are students, not
        // sheets: one read twice counts once.
        qint64 expected = 0, read = 0;
        for (const QJsonValue g : state[u"groups"].toArray()) {
            expected += g[u"expected"].toInteger();
            read += g[u"read"].toInteger();
        }
        t[u"expected"] = expected;
        t[u"read"] = read;
        t[u"missing"] = expected - read;
        t[u"notListed"] = notListed->rows();
    }
    state[u"totals"] = t;
    return state;
}

// The names csvReply accepts, in the order of tables().
QStringList dashboardTables() {
    QStringList names;
    for (const Table& t : tables()) names << QString::fromLatin1(t.name);
    return names;
}

// An array the state does not have is read as empty, so an exam without a class list gives a file
// with its header alone.
QByteArray dashboardCsv(const QJsonObject& state, const QString& table) {
    for (const Table& t : tables()) {
        if (table != QLatin1String(t.name)) continue;
        QStringList lines;
        QStringList header;
        for (const QString& h : t.headers) header << csvField(h);
        lines << header.join(u';');
        for (const QJsonValue row : state[QLatin1String(t.rows)].toArray()) {
            QStringList fields;
            for (const QString& f : t.fields) {
                const QJsonValue v = row[f];
                // Counts are numbers in the state and go out as plain digits; texts go out as they
                // are. Both pass through csvField.
                fields << csvField(v.isString() ? v.toString() : QString::number(v.toInteger()));
            }
            lines << fields.join(u';');
        }
        // Lines end in CRLF, the last one too. The bytes are in the encoding that the Content-Type
        // of csvReply names.
        return toCp1254(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    // An unknown table gives no bytes, not even a header; csvReply refuses such names before it
    // comes here.
    return {};
}

// Empty when none of the rights asked about is held, otherwise a message for the administrator.
// For the sheets' INSERT and UPDATE a grant on a single column counts as well. A privilege list
// such as 'DELETE, TRUNCATE' is true if any one of them is held. The rights are those of
// current_user, the role the queries run as.
QString viewerRoleProblem(PgConnection& db) {
    const auto r = db.exec(
        "SELECT r.rolsuper OR r.rolbypassrls OR"
        " pg_catalog.has_any_column_privilege('public.varnel_sheets', 'INSERT') OR"
        " pg_catalog.has_any_column_privilege('public.varnel_sheets', 'UPDATE') OR"
        " pg_catalog.has_table_privilege('public.varnel_sheets', 'DELETE, TRUNCATE') OR"
        " pg_catalog.has_table_privilege('public.varnel_roster', 'INSERT, UPDATE, DELETE') OR"
        " pg_catalog.has_table_privilege('public.varnel_enrolment', 'INSERT, UPDATE, DELETE')"
        " FROM pg_catalog.pg_roles r WHERE r.rolname = current_user",
        {}, Clock::now() + kTimeout);
    // Rights that cannot be read count as a problem, so Panel::connect refuses the connection
    // instead of going on with a role it knows nothing about.
    if (!r || !r->ok() || r->rows() == 0)
        return QStringLiteral("cannot read the role's rights: ") + db.error();
    if (r->text(0, 0) == u"t")
        return QStringLiteral("the role \"") + db.user() +
               QStringLiteral(
                   "\" can change the center; the page reads through a role that can only read "
                   "(varnel-center init --viewer NAME, then --conninfo \"... user=NAME\")");
    return {};
}

}  // namespace varnel::center
