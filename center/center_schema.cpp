#include "center/center_schema.h"

#include <vector>

#include "center/pg_connection.h"

namespace varnel::center {

namespace {

constexpr auto kTimeout = std::chrono::seconds(30);

const char* const kSchema[] = {
    // A key's mark: 20 bits of a hash of the exam and the key; a mark stands for a million
    // keys and tells a station no more than varnel_key_station would. Every name is qualified
    // and nothing is set, so that the expression is inlined where it is used.
    "CREATE OR REPLACE FUNCTION public.varnel_key_mark(p_exam text, p_key text)"
    " RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS"
    " $$ SELECT pg_catalog.substr(pg_catalog.encode(pg_catalog.sha256(pg_catalog.convert_to("
    "p_exam OPERATOR(pg_catalog.||) pg_catalog.chr(31) OPERATOR(pg_catalog.||) p_key, 'UTF8')),"
    " 'hex'), 1, 5) $$",
    // `fields`: the width of each field in `line`, so that an export can put another separator
    // between them; null when unknown.
    "CREATE TABLE IF NOT EXISTS public.varnel_sheets ("
    " exam text NOT NULL, station text NOT NULL, batch_id text NOT NULL, sira bigint NOT NULL,"
    " key text NOT NULL DEFAULT '', line bytea NOT NULL, read_at timestamptz NOT NULL,"
    " fields integer[], PRIMARY KEY (station, batch_id, sira))",
    "CREATE INDEX IF NOT EXISTS varnel_sheets_exam_key ON public.varnel_sheets (exam, key)",
    // Kept with each row, so that a station's marks are read, not worked out, at its start.
    "ALTER TABLE public.varnel_sheets ADD COLUMN IF NOT EXISTS key_mark text"
    " GENERATED ALWAYS AS (public.varnel_key_mark(exam, key)) STORED",
    "CREATE INDEX IF NOT EXISTS varnel_sheets_exam_mark ON public.varnel_sheets (exam, key_mark)",
    "ALTER TABLE public.varnel_sheets ENABLE ROW LEVEL SECURITY",
    "REVOKE ALL ON public.varnel_sheets FROM PUBLIC",
    "DROP POLICY IF EXISTS varnel_station_insert ON public.varnel_sheets",
    "DROP POLICY IF EXISTS varnel_station_read ON public.varnel_sheets",
    // A station writes and reads its own rows only; there is no policy for UPDATE or DELETE,
    // and no right to them either.
    "CREATE POLICY varnel_station_insert ON public.varnel_sheets FOR INSERT"
    " WITH CHECK (station = current_user)",
    "CREATE POLICY varnel_station_read ON public.varnel_sheets FOR SELECT"
    " USING (station = current_user)",
    // Which station read a key first: the one thing a station may learn of other stations'
    // rows. The fixed search path keeps a caller's own objects out of it. PL/pgSQL keeps the
    // query's plan for the session, where a SQL function with these clauses is planned anew
    // on every call (each sheet asks once).
    "CREATE OR REPLACE FUNCTION public.varnel_key_station(p_exam text, p_key text)"
    " RETURNS text LANGUAGE plpgsql STABLE SECURITY DEFINER"
    " SET search_path = pg_catalog, pg_temp AS"
    " $$ BEGIN RETURN (SELECT station FROM public.varnel_sheets"
    " WHERE exam = p_exam AND key = p_key ORDER BY read_at, station LIMIT 1); END $$",
    "REVOKE ALL ON FUNCTION public.varnel_key_station(text, text) FROM PUBLIC",
    // A station keeps the marks of its exam's keys and hears each new one (see varnel_key_mark
    // above), so that it asks varnel_key_station only for a key whose mark it has heard.
    "CREATE OR REPLACE FUNCTION public.varnel_key_marks(p_exam text)"
    " RETURNS SETOF text LANGUAGE sql STABLE SECURITY DEFINER"
    " SET search_path = pg_catalog, pg_temp AS"
    " $$ SELECT DISTINCT key_mark FROM public.varnel_sheets WHERE exam = p_exam $$",
    "REVOKE ALL ON FUNCTION public.varnel_key_marks(text) FROM PUBLIC",
    // Every insert, whoever makes it, tells the listening stations the marks it added.
    "CREATE OR REPLACE FUNCTION public.varnel_note_keys() RETURNS trigger LANGUAGE plpgsql"
    " SET search_path = pg_catalog, pg_temp AS"
    " $$ BEGIN PERFORM pg_notify('varnel_keys', m) FROM"
    " (SELECT DISTINCT key_mark AS m FROM varnel_added) AS a;"
    " RETURN NULL; END $$",
    "DROP TRIGGER IF EXISTS varnel_note_keys ON public.varnel_sheets",
    "CREATE TRIGGER varnel_note_keys AFTER INSERT ON public.varnel_sheets"
    " REFERENCING NEW TABLE AS varnel_added FOR EACH STATEMENT"
    " EXECUTE FUNCTION public.varnel_note_keys()",
};

// Role names are identifiers, which cannot be bound: this helper lives only in the session
// and quotes the bound name itself.
const char kAddStationFunction[] =
    "CREATE OR REPLACE FUNCTION pg_temp.varnel_add_station(station_name text) RETURNS void"
    " LANGUAGE plpgsql AS $$ BEGIN"
    " IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = station_name) THEN"
    "  EXECUTE format('CREATE ROLE %I LOGIN', station_name);"
    " END IF;"
    " EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I', current_database(), station_name);"
    " EXECUTE format('GRANT USAGE ON SCHEMA public TO %I', station_name);"
    " EXECUTE format('GRANT SELECT, INSERT ON public.varnel_sheets TO %I', station_name);"
    " EXECUTE format('GRANT EXECUTE ON FUNCTION public.varnel_key_station(text, text) TO %I',"
    "  station_name);"
    " EXECUTE format('GRANT EXECUTE ON FUNCTION public.varnel_key_marks(text) TO %I',"
    "  station_name);"
    " END $$";

const char kRoleFlags[] =
    "SELECT r.rolsuper, r.rolbypassrls, pg_catalog.pg_get_userbyid(c.relowner) = r.rolname"
    " FROM pg_catalog.pg_roles r, pg_catalog.pg_class c"
    " WHERE r.rolname = $1 AND c.oid = 'public.varnel_sheets'::regclass";

}  // namespace

bool initCenter(PgConnection& db, const QString& station, QStringList& notes, QString& error) {
    const auto run = [&](const char* sql, const std::vector<PgParam>& params = {}) {
        const std::optional<PgResult> r = db.exec(sql, params, Clock::now() + kTimeout);
        if (r && r->ok()) return r;
        error = db.error();
        return std::optional<PgResult>();
    };
    if (!run("BEGIN")) return false;
    bool ok = true;
    for (const char* sql : kSchema) ok = ok && run(sql);
    if (ok && !station.isEmpty())
        ok = run(kAddStationFunction) &&
             run("SELECT pg_temp.varnel_add_station($1)", {PgParam::text(station)});
    if (!ok || !run("COMMIT")) {
        db.exec("ROLLBACK", {}, Clock::now() + kTimeout);
        return false;
    }
    if (!station.isEmpty()) {
        if (const auto flags = run(kRoleFlags, {PgParam::text(station)}); flags && flags->rows()) {
            if (flags->text(0, 0) == u"t" || flags->text(0, 1) == u"t" || flags->text(0, 2) == u"t")
                notes << QStringLiteral("varnel-center: the role \"") + station +
                             QStringLiteral(
                                 "\" is a superuser, bypasses row-level security or owns "
                                 "varnel_sheets; the security does not bind it. Give the "
                                 "station a plain role of its own.");
        }
    }
    return true;
}

}  // namespace varnel::center
