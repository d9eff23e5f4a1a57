/*
 * Writes a parsed roster to the center's two tables over an open connection. The entries are first
 * turned into parallel columns, so that one INSERT carries the whole list whatever its length. The
 * statements run in a chain that stops at the first failure, which is then rolled back and
 * reported.
 */
#include "center/roster_load.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "center/pg_connection.h"

namespace varnel::center {

namespace {
// The limit of one statement, counted afresh for each, not of the whole load.
constexpr auto kTimeout = std::chrono::minutes(2);
}  // namespace

bool loadRoster(PgConnection& db, const QString& exam, const Roster& roster, const QString& source,
                QString& error) {
    QStringList numbers, keys, names, classes, rooms, extras;
    for (const RosterEntry& e : roster.entries) {
        numbers << e.number;
        keys << e.matchKey;
        names << e.name;
        classes << e.className;
        rooms << e.room;
        // The extras go as a JSON array, in the order of extraColumns.
        extras << QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(e.extra)).toJson(QJsonDocument::Compact));
    }
    const auto run = [&](const QByteArray& sql, const std::vector<PgParam>& params = {}) {
        const std::optional<PgResult> r = db.exec(sql, params, Clock::now() + kTimeout);
        if (r && r->ok()) return true;
        error = db.error();
        return false;
    };
    const PgParam examParam = PgParam::text(exam);
    // unnest pairs the arrays by position, so the loop above must add one value to each of them
    // per entry.
    const bool ok =
        run("BEGIN") && run("DELETE FROM public.varnel_roster WHERE exam = $1", {examParam}) &&
        run("INSERT INTO public.varnel_roster (exam, number, match_key, name, class, room, extra)"
            " SELECT $1, * FROM unnest($2::text[], $3::text[], $4::text[], $5::text[],"
            " $6::text[], $7::jsonb[])",
            {examParam, PgParam::text(pgArrayText(numbers)), PgParam::text(pgArrayText(keys)),
             PgParam::text(pgArrayText(names)), PgParam::text(pgArrayText(classes)),
             PgParam::text(pgArrayText(rooms)), PgParam::text(pgArrayText(extras))}) &&
        run("INSERT INTO public.varnel_rosters (exam, columns, source, loaded_at)"
            " VALUES ($1, $2::text[], $3, now()) ON CONFLICT (exam) DO UPDATE SET"
            " columns = EXCLUDED.columns, source = EXCLUDED.source, loaded_at = EXCLUDED.loaded_at",
            {examParam, PgParam::text(pgArrayText(roster.extraColumns)), PgParam::text(source)}) &&
        run("COMMIT");
    // Sent past run(), so that `error` keeps the cause of the failure.
    if (!ok) db.exec("ROLLBACK", {}, Clock::now() + kTimeout);
    return ok;
}

}  // namespace varnel::center
