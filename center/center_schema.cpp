#include "center/center_schema.h"

#include <QThread>
#include <vector>

#include "center/pg_connection.h"

namespace varnel::center {

namespace {

constexpr auto kTimeout = std::chrono::seconds(60);
// An admin step waits this long at most for a lock before it lets the stations' statements
// by and tries again; the whole step gives up after kLockPatience.
constexpr char kLockTimeout[] = "SET LOCAL lock_timeout = '100ms'";
constexpr auto kLockPause = std::chrono::milliseconds(250);
constexpr auto kLockPatience = std::chrono::seconds(120);
constexpr int kSchemaVersion = 2;

// Run only when the center's schema is older than kSchemaVersion: every statement is safe to
// run again, but most of them lock the sheets' table.
const char* const kUpgrade[] = {
    "REVOKE ALL ON public.varnel_schema FROM PUBLIC",
    // `fields`: the width of each field in `line`, so that an export can put another separator
    // between them; null when unknown. `read_at` is the server's time of the insert; a
    // station cannot set it. `unchecked`: the station stored the sheet without the center's
    // answer to its key question.
    "CREATE TABLE IF NOT EXISTS public.varnel_sheets ("
    " exam text NOT NULL, station text NOT NULL, batch_id text NOT NULL, sira bigint NOT NULL,"
    " key text NOT NULL DEFAULT '', line bytea NOT NULL, read_at timestamptz NOT NULL DEFAULT "
    "now(),"
    " fields integer[], unchecked boolean NOT NULL DEFAULT false,"
    " PRIMARY KEY (station, batch_id, sira))",
    "ALTER TABLE public.varnel_sheets ALTER COLUMN read_at SET DEFAULT now()",
    "ALTER TABLE public.varnel_sheets ADD COLUMN IF NOT EXISTS unchecked boolean NOT NULL"
    " DEFAULT false",
    "CREATE INDEX IF NOT EXISTS varnel_sheets_exam_key ON public.varnel_sheets (exam, key)",
    // The key marks of an earlier version: their notifications let one station stop every
    // insert, and carried every exam's marks to every station.
    "DROP TRIGGER IF EXISTS varnel_note_keys ON public.varnel_sheets",
    "DROP FUNCTION IF EXISTS public.varnel_note_keys()",
    "DROP FUNCTION IF EXISTS public.varnel_key_marks(text)",
    "ALTER TABLE public.varnel_sheets DROP COLUMN IF EXISTS key_mark",
    "DROP FUNCTION IF EXISTS public.varnel_key_mark(text, text)",
    // The exams each station may write into.
    "CREATE TABLE IF NOT EXISTS public.varnel_enrolment (station text NOT NULL,"
    " exam text NOT NULL, PRIMARY KEY (station, exam))",
    // Class lists: one row a list, and its students (the columns beyond number, name, class
    // and room in `extra`, named by the list's `columns`).
    "CREATE TABLE IF NOT EXISTS public.varnel_rosters (exam text PRIMARY KEY,"
    " columns text[] NOT NULL DEFAULT '{}', source text NOT NULL DEFAULT '',"
    " loaded_at timestamptz NOT NULL DEFAULT now())",
    "CREATE TABLE IF NOT EXISTS public.varnel_roster (exam text NOT NULL,"
    " match_key text NOT NULL, number text NOT NULL, name text NOT NULL DEFAULT '',"
    " class text NOT NULL DEFAULT '', room text NOT NULL DEFAULT '',"
    " extra jsonb NOT NULL DEFAULT '[]', PRIMARY KEY (exam, match_key))",
    // A key window's text as a list's number is compared: blanks cut, and the leading zeros
    // of a number of digits only (a spreadsheet drops them).
    "CREATE OR REPLACE FUNCTION public.varnel_match_key(k text) RETURNS text LANGUAGE sql"
    " IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN pg_catalog.btrim(k) OPERATOR(pg_catalog.~)"
    " '^[0-9]+$' THEN pg_catalog.regexp_replace(pg_catalog.btrim(k), '^0+(?=.)', '')"
    " ELSE pg_catalog.btrim(k) END $$",
    // What each station's sender last said of itself; written only through
    // varnel_station_report, with the server's time.
    "CREATE TABLE IF NOT EXISTS public.varnel_station_status (station text PRIMARY KEY,"
    " exam text NOT NULL DEFAULT '', waiting bigint NOT NULL DEFAULT 0,"
    " refused bigint NOT NULL DEFAULT 0, unchecked bigint NOT NULL DEFAULT 0,"
    " reading boolean NOT NULL DEFAULT false, last_contact timestamptz NOT NULL DEFAULT now())",
    // The key question's allowance a role: `key_burst` questions at once, refilled by
    // `key_rate` a second. Unlogged: a crash only fills every allowance again.
    "CREATE TABLE IF NOT EXISTS public.varnel_limits (one boolean PRIMARY KEY DEFAULT true"
    " CHECK (one), key_burst integer NOT NULL DEFAULT 500,"
    " key_rate double precision NOT NULL DEFAULT 5)",
    "INSERT INTO public.varnel_limits DEFAULT VALUES ON CONFLICT DO NOTHING",
    "CREATE UNLOGGED TABLE IF NOT EXISTS public.varnel_key_budget (role text PRIMARY KEY,"
    " tokens double precision NOT NULL, at timestamptz NOT NULL)",
    "REVOKE ALL ON public.varnel_sheets, public.varnel_enrolment, public.varnel_rosters,"
    " public.varnel_roster, public.varnel_station_status, public.varnel_limits,"
    " public.varnel_key_budget FROM PUBLIC",
    "ALTER TABLE public.varnel_sheets ENABLE ROW LEVEL SECURITY",
    "ALTER TABLE public.varnel_enrolment ENABLE ROW LEVEL SECURITY",
    "DROP POLICY IF EXISTS varnel_station_insert ON public.varnel_sheets",
    "DROP POLICY IF EXISTS varnel_station_read ON public.varnel_sheets",
    "DROP POLICY IF EXISTS varnel_station_own ON public.varnel_enrolment",
    // A station writes its own rows of the exams it is enrolled in and reads its own rows;
    // there is no policy for UPDATE or DELETE, and no right to them either.
    "CREATE POLICY varnel_station_insert ON public.varnel_sheets FOR INSERT"
    " WITH CHECK (station = current_user AND EXISTS (SELECT 1 FROM public.varnel_enrolment e"
    " WHERE e.station = current_user AND e.exam = varnel_sheets.exam))",
    "CREATE POLICY varnel_station_read ON public.varnel_sheets FOR SELECT"
    " USING (station = current_user)",
    "CREATE POLICY varnel_station_own ON public.varnel_enrolment FOR SELECT"
    " USING (station = current_user)",
    // The key question: which station read a key first, and whether it is on the exam's list
    // (null without a list). It answers only a station enrolled in the exam, and a role only
    // as fast as its allowance lets it (SQLSTATE 54000 beyond), so that no station can read
    // out an exam's keys. The fixed search path keeps a caller's own objects out of it.
    "CREATE OR REPLACE FUNCTION public.varnel_key_question(p_exam text, p_key text)"
    " RETURNS TABLE (station text, listed boolean) LANGUAGE plpgsql VOLATILE SECURITY DEFINER"
    " SET search_path = pg_catalog, pg_temp AS $$\n"
    "#variable_conflict use_column\n"
    "DECLARE v_now timestamptz := clock_timestamp(); v_burst integer;"
    " v_rate double precision; v_left double precision;\n"
    "BEGIN\n"
    " IF NOT EXISTS (SELECT 1 FROM public.varnel_enrolment e"
    "  WHERE e.station = session_user AND e.exam = p_exam) THEN\n"
    "  RAISE EXCEPTION 'varnel: % is not enrolled in the exam %', session_user, p_exam"
    "   USING ERRCODE = '42501';\n"
    " END IF;\n"
    " SELECT l.key_burst, l.key_rate INTO v_burst, v_rate FROM public.varnel_limits l;\n"
    " INSERT INTO public.varnel_key_budget AS b (role, tokens, at)"
    "  VALUES (session_user, v_burst - 1, v_now) ON CONFLICT (role) DO UPDATE SET"
    "  tokens = least(v_burst, b.tokens + v_rate *"
    "   extract(epoch FROM v_now - b.at)::double precision) - 1, at = v_now"
    "  RETURNING b.tokens INTO v_left;\n"
    " IF v_left < 0 THEN\n"
    "  RAISE EXCEPTION 'varnel: % asks the key question too often', session_user"
    "   USING ERRCODE = '54000';\n"
    " END IF;\n"
    " RETURN QUERY SELECT (SELECT s.station FROM public.varnel_sheets s"
    "  WHERE s.exam = p_exam AND s.key = p_key ORDER BY s.read_at, s.station LIMIT 1),"
    "  CASE WHEN EXISTS (SELECT 1 FROM public.varnel_rosters r WHERE r.exam = p_exam)"
    "  THEN EXISTS (SELECT 1 FROM public.varnel_roster r WHERE r.exam = p_exam"
    "   AND r.match_key = public.varnel_match_key(p_key)) END;\n"
    "END $$",
    // The question of earlier versions, kept by name: the same answer, bound the same way.
    "CREATE OR REPLACE FUNCTION public.varnel_key_station(p_exam text, p_key text)"
    " RETURNS text LANGUAGE sql VOLATILE SET search_path = pg_catalog, pg_temp AS"
    " $$ SELECT q.station FROM public.varnel_key_question(p_exam, p_key) q $$",
    // A station's check, once the center answers again, of the keys it stored without the
    // question: for each key it has a row of at the center, the first other station that
    // read it. A key of which the caller has no row gets nothing, so that this tells no more
    // than the question did.
    "CREATE OR REPLACE FUNCTION public.varnel_check_later(p_exam text, p_keys text[])"
    " RETURNS TABLE (checked_key text, stored boolean, other_station text) LANGUAGE sql STABLE"
    " SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$"
    " SELECT k.k, o.stored, CASE WHEN o.stored THEN (SELECT s.station FROM public.varnel_sheets s"
    "  WHERE s.exam = p_exam AND s.key = k.k AND s.station <> session_user"
    "  ORDER BY s.read_at, s.station LIMIT 1) END"
    " FROM unnest(p_keys[1:1000]) AS k(k), LATERAL (SELECT EXISTS (SELECT 1"
    "  FROM public.varnel_sheets s WHERE s.exam = p_exam AND s.key = k.k"
    "  AND s.station = session_user) AS stored) o $$",
    // A station's sender says how it stands; the time is the server's.
    "CREATE OR REPLACE FUNCTION public.varnel_station_report(p_exam text, p_waiting bigint,"
    " p_refused bigint, p_unchecked bigint, p_reading boolean) RETURNS void LANGUAGE sql"
    " VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$"
    " INSERT INTO public.varnel_station_status AS t"
    "  (station, exam, waiting, refused, unchecked, reading, last_contact)"
    " VALUES (session_user, coalesce(p_exam, ''), greatest(coalesce(p_waiting, 0), 0),"
    "  greatest(coalesce(p_refused, 0), 0), greatest(coalesce(p_unchecked, 0), 0),"
    "  coalesce(p_reading, false), now())"
    " ON CONFLICT (station) DO UPDATE SET exam = EXCLUDED.exam, waiting = EXCLUDED.waiting,"
    "  refused = EXCLUDED.refused, unchecked = EXCLUDED.unchecked, reading = EXCLUDED.reading,"
    "  last_contact = EXCLUDED.last_contact $$",
    "REVOKE ALL ON FUNCTION public.varnel_key_question(text, text),"
    " public.varnel_key_station(text, text), public.varnel_check_later(text, text[]),"
    " public.varnel_station_report(text, bigint, bigint, bigint, boolean) FROM PUBLIC",
};

// Role names are identifiers, which cannot be bound: these helpers live only in the session
// and quote the bound names themselves.
const char* const kHelpers[] = {
    "CREATE OR REPLACE FUNCTION pg_temp.varnel_make_role(r text) RETURNS void LANGUAGE plpgsql"
    " AS $$ BEGIN"
    " IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = r) THEN"
    "  EXECUTE format('CREATE ROLE %I LOGIN', r);"
    " END IF;"
    " EXECUTE format('GRANT CONNECT ON DATABASE %I TO %I', current_database(), r);"
    " EXECUTE format('GRANT USAGE ON SCHEMA public TO %I', r);"
    " END $$",
    // A station inserts every column but the server's time, and reads only through the
    // policies and the functions.
    "CREATE OR REPLACE FUNCTION pg_temp.varnel_station_rights(r text) RETURNS void"
    " LANGUAGE plpgsql AS $$ BEGIN"
    " PERFORM pg_temp.varnel_make_role(r);"
    " EXECUTE format('REVOKE INSERT ON public.varnel_sheets FROM %I', r);"
    " EXECUTE format('GRANT SELECT, INSERT (exam, station, batch_id, sira, key, line, fields,"
    " unchecked) ON public.varnel_sheets TO %I', r);"
    " EXECUTE format('GRANT SELECT ON public.varnel_enrolment TO %I', r);"
    " EXECUTE format('GRANT EXECUTE ON FUNCTION public.varnel_key_question(text, text),"
    " public.varnel_key_station(text, text), public.varnel_check_later(text, text[]),"
    " public.varnel_station_report(text, bigint, bigint, bigint, boolean) TO %I', r);"
    " END $$",
    // A viewer reads every table of the center through policies of its own, and has no right
    // to change anything.
    "CREATE OR REPLACE FUNCTION pg_temp.varnel_viewer_rights(r text) RETURNS void"
    " LANGUAGE plpgsql AS $$ DECLARE p text; t text; BEGIN"
    " PERFORM pg_temp.varnel_make_role(r);"
    " EXECUTE format('GRANT SELECT ON public.varnel_sheets, public.varnel_enrolment,"
    " public.varnel_rosters, public.varnel_roster, public.varnel_station_status TO %I', r);"
    " p := 'varnel_viewer_' || (SELECT oid FROM pg_catalog.pg_roles WHERE rolname = r);"
    " FOREACH t IN ARRAY ARRAY['public.varnel_sheets', 'public.varnel_enrolment'] LOOP"
    "  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_policy WHERE polrelid = t::regclass"
    "   AND polname = p) THEN"
    "   EXECUTE format('CREATE POLICY %I ON %s FOR SELECT TO %I USING (true)', p, t, r);"
    "  END IF;"
    " END LOOP;"
    " END $$",
    // The station roles of an earlier version could insert every column: they lose the
    // server's time and are enrolled in the exams they have sheets of.
    "CREATE OR REPLACE FUNCTION pg_temp.varnel_upgrade_stations() RETURNS void"
    " LANGUAGE plpgsql AS $$ DECLARE r text; BEGIN"
    " FOR r IN SELECT DISTINCT pg_catalog.pg_get_userbyid(a.grantee)"
    "  FROM pg_catalog.pg_class c, LATERAL pg_catalog.aclexplode(c.relacl) a"
    "  WHERE c.oid = 'public.varnel_sheets'::regclass AND a.privilege_type = 'INSERT'"
    "  AND a.grantee <> 0 AND a.grantee <> c.relowner LOOP"
    "  PERFORM pg_temp.varnel_station_rights(r);"
    "  INSERT INTO public.varnel_enrolment (station, exam) SELECT DISTINCT s.station, s.exam"
    "   FROM public.varnel_sheets s WHERE s.station = r ON CONFLICT DO NOTHING;"
    " END LOOP;"
    " END $$",
};

// Whether a role would not be bound by the security, and whether it is a station (enrolled
// or allowed to insert) or a viewer (has a viewer's policy).
const char kRoleFlags[] =
    "SELECT u.unbound, EXISTS (SELECT 1 FROM public.varnel_enrolment e"
    "  WHERE e.station = r.rolname) OR (NOT u.unbound AND"
    "  pg_catalog.has_any_column_privilege(r.oid, c.oid, 'INSERT')),"
    " EXISTS (SELECT 1 FROM pg_catalog.pg_policy p WHERE p.polrelid = c.oid"
    "  AND p.polname = 'varnel_viewer_' || r.oid)"
    " FROM pg_catalog.pg_roles r, pg_catalog.pg_class c, LATERAL (SELECT r.rolsuper OR"
    "  r.rolbypassrls OR pg_catalog.pg_get_userbyid(c.relowner) = r.rolname AS unbound) u"
    " WHERE r.rolname = $1 AND c.oid = 'public.varnel_sheets'::regclass";

const QString kLockWait = QStringLiteral("55P03");
const QString kDeadlock = QStringLiteral("40P01");

}  // namespace

QString roleNameProblem(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("a role needs a name");
    const qsizetype bytes = name.toUtf8().size();
    if (bytes > kRoleNameBytes)
        return QStringLiteral("the name \"") + name + QStringLiteral("\" is ") +
               QString::number(bytes) + QStringLiteral(" bytes long; PostgreSQL keeps only ") +
               QString::number(kRoleNameBytes) + QStringLiteral(" bytes of a role's name");
    return {};
}

bool initCenter(PgConnection& db, const InitRequest& request,
                const std::function<void(const QString&)>& note, QString& error) {
    for (const QString& name : {request.station, request.viewer}) {
        if (name.isNull()) continue;
        if (const QString problem = roleNameProblem(name); !problem.isEmpty()) {
            error = problem;
            return false;
        }
    }
    if (!request.station.isEmpty() && request.station == request.viewer) {
        error = QStringLiteral("a station cannot be its center's viewer");
        return false;
    }
    QString state;  // the SQLSTATE of the last refusal
    const auto run = [&](const QByteArray& sql, const std::vector<PgParam>& params = {}) {
        const std::optional<PgResult> r = db.exec(sql, params, Clock::now() + kTimeout);
        if (r && r->ok()) return r;
        error = db.error();
        state = r ? r->sqlState() : QString();
        return std::optional<PgResult>();
    };
    std::optional<PgResult> flags;
    // One attempt in one transaction: everything or nothing.
    const auto attempt = [&]() -> bool {
        if (!run("BEGIN") || !run(kLockTimeout) ||
            !run("SELECT pg_catalog.pg_advisory_xact_lock(7406723)") ||
            !run("CREATE TABLE IF NOT EXISTS public.varnel_schema (version integer NOT NULL)"))
            return false;
        const std::optional<PgResult> version =
            run("SELECT coalesce(max(version), 0) FROM public.varnel_schema");
        if (!version) return false;
        for (const char* sql : kHelpers)
            if (!run(sql)) return false;
        if (version->text(0, 0).toInt() < kSchemaVersion) {
            for (const char* sql : kUpgrade)
                if (!run(sql)) return false;
            if (!run("SELECT pg_temp.varnel_upgrade_stations()") ||
                !run("DELETE FROM public.varnel_schema") ||
                !run("INSERT INTO public.varnel_schema VALUES ($1::integer)",
                     {PgParam::text(QString::number(kSchemaVersion))}))
                return false;
        }
        for (const QString& role : {request.station, request.viewer}) {
            if (role.isEmpty()) continue;
            flags = run(kRoleFlags, {PgParam::text(role)});
            if (!flags) return false;
            // A role that does not exist yet is neither.
            const bool station = flags->rows() && flags->text(0, 1) == u"t";
            const bool viewer = flags->rows() && flags->text(0, 2) == u"t";
            if ((role == request.station && viewer) || (role == request.viewer && station)) {
                error = QStringLiteral("the role \"") + role + QStringLiteral("\" is already a ") +
                        (viewer ? QStringLiteral("viewer") : QStringLiteral("station")) +
                        QStringLiteral(" of this center; give each its own role");
                state.clear();
                return false;
            }
        }
        if (!request.station.isEmpty()) {
            if (!run("SELECT pg_temp.varnel_station_rights($1)", {PgParam::text(request.station)}))
                return false;
            for (const QString& exam : request.exams)
                if (!run("INSERT INTO public.varnel_enrolment (station, exam) VALUES ($1, $2)"
                         " ON CONFLICT DO NOTHING",
                         {PgParam::text(request.station), PgParam::text(exam)}))
                    return false;
        }
        if (!request.viewer.isEmpty() &&
            !run("SELECT pg_temp.varnel_viewer_rights($1)", {PgParam::text(request.viewer)}))
            return false;
        return run("COMMIT").has_value();
    };

    const auto giveUp = Clock::now() + kLockPatience;
    bool told = false;
    for (;;) {
        if (attempt()) break;
        db.exec("ROLLBACK", {}, Clock::now() + kTimeout);
        const bool locked = state == kLockWait || state == kDeadlock;
        if (!locked || !db.connected()) return false;
        if (Clock::now() >= giveUp) {
            error = QStringLiteral(
                        "the center's tables stayed in use (an export or another long "
                        "query) for ") +
                    QString::number(
                        std::chrono::duration_cast<std::chrono::seconds>(kLockPatience).count()) +
                    QStringLiteral(" s; nothing was changed, try again later");
            return false;
        }
        if (!told && note)
            note(
                QStringLiteral("varnel-center: the center's tables are in use (an export or "
                               "another long query); init waits for them without holding "
                               "up the stations"));
        told = true;
        QThread::msleep(static_cast<unsigned long>(kLockPause.count()));
    }

    const auto roleNote = [&](const QString& role, const char* what) {
        const auto f = run(kRoleFlags, {PgParam::text(role)});
        if (f && f->rows() && f->text(0, 0) == u"t" && note)
            note(QStringLiteral("varnel-center: the role \"") + role +
                 QStringLiteral("\" is a superuser, bypasses row-level security or owns "
                                "varnel_sheets; ") +
                 QString::fromLatin1(what));
    };
    if (!request.station.isEmpty()) {
        roleNote(request.station,
                 "the security does not bind it. Give the station a plain role of its own.");
        const auto enrolled = run("SELECT count(*) FROM public.varnel_enrolment WHERE station = $1",
                                  {PgParam::text(request.station)});
        if (enrolled && enrolled->text(0, 0) == u"0" && note)
            note(QStringLiteral("varnel-center: the station \"") + request.station +
                 QStringLiteral("\" is enrolled in no exam; the center refuses its sheets until "
                                "init --station NAME --exam EXAM enrols it"));
    }
    if (!request.viewer.isEmpty())
        roleNote(request.viewer,
                 "it can change what it reads. Give the coordinator a plain role of its own.");
    error.clear();
    return true;
}

}  // namespace varnel::center
