#pragma once
// Whether "okuma.mdb" is a file this program may write to, found without writing to it, and
// what the operator is told when it is not.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include "batch/results_db.h"

namespace varnel {

struct ProbeResult {
    DbProblem problem = DbProblem::None;
    QString detail;  // SQLite's or the system's own words, when there are any
};

// True when SQLite cannot take the path at all (its limit on the length of a full path).
bool pathTooLongForSqlite(const QString& path);

// Looks at an existing file read-only: a file of this program (or an SQLite database with no
// tables yet) gives None; nothing is written, and no file is made beside it.
ProbeResult probeResultsFile(const QString& path);

// The cause behind SQLite's extended result code `code` of a failed call, with the system's
// errno of that call.
DbProblem problemOfCode(int code, int systemErrno);

// The cause behind a failed call on `db`'s connection (Qt's driver) that gave `error`; asked
// before any later call on the connection.
DbProblem problemOf(const QSqlDatabase& db, const QSqlError& error);

// The cause in the operator's words, one sentence about "okuma.mdb".
QString problemCause(DbProblem problem);

// The operator's message for a database that cannot be used; `detail` may be empty.
// `untouched`: nothing was written to the file (it was refused before any write).
QString unusableMessage(DbProblem problem, const QString& path, const QString& detail,
                        bool untouched);

}  // namespace varnel
