#pragma once
// An exam's class list at the center: replaced as a whole, in one transaction, so that the
// key question and the coordinator's page see the old list or the new one, never a part.

#include <QString>

#include "center/roster_file.h"

namespace varnel::center {

class PgConnection;

// `source` names where the list came from (the file's name). False with `error`.
bool loadRoster(PgConnection& db, const QString& exam, const Roster& roster, const QString& source,
                QString& error);

}  // namespace varnel::center
