#pragma once
// The center's tables on its PostgreSQL server, and the station roles.

#include <QString>
#include <QStringList>

namespace varnel::center {

class PgConnection;

// The table every station's sheets go to, schema-qualified so that no search path of a
// caller can put another table in its place.
inline constexpr char kSheetsTable[] = "public.varnel_sheets";

// Creates (or completes) the table, its row-level security and the key look-up function;
// with a station name, also that station's role and its rights. Safe to run again. Notes for
// the administrator (a role the security does not bind) go to `notes`. False with `error`.
bool initCenter(PgConnection& db, const QString& station, QStringList& notes, QString& error);

}  // namespace varnel::center
