#pragma once
// The center's tables on its PostgreSQL server, the station roles and the coordinator's
// read-only role.

#include <QString>
#include <QStringList>
#include <functional>

namespace varnel::center {

class PgConnection;

// The tables, schema-qualified so that no search path of a caller can put another table in
// their place.
inline constexpr char kSheetsTable[] = "public.varnel_sheets";
inline constexpr char kEnrolmentTable[] = "public.varnel_enrolment";
inline constexpr char kRostersTable[] = "public.varnel_rosters";  // one row a loaded list
inline constexpr char kRosterTable[] = "public.varnel_roster";    // its students
inline constexpr char kStatusTable[] = "public.varnel_station_status";

// PostgreSQL keeps role names of at most this many bytes and cuts longer ones.
inline constexpr int kRoleNameBytes = 63;

struct InitRequest {
    QString station;    // a station role to make or complete
    QStringList exams;  // exams the station is enrolled in (added to those it has)
    QString viewer;     // a coordinator's role that reads everything and writes nothing
};

// Creates the tables, or brings a center an older `init` made up to date (what it no longer
// uses is dropped); with a station, its role, rights and exams; with a viewer, its role and
// rights. Safe to run again, and during an exam: the tables' locks are taken with a short
// timeout and tried again, so stations never queue behind it. Notes for the administrator go
// to `note`. False with `error`.
bool initCenter(PgConnection& db, const InitRequest& request,
                const std::function<void(const QString&)>& note, QString& error);

// Why `name` cannot be a role's name (empty, or longer than PostgreSQL keeps); empty when
// it can.
QString roleNameProblem(const QString& name);

}  // namespace varnel::center
