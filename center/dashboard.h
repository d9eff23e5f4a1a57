#pragma once
// What the coordinator's page shows of an exam, read from the center through a role that can
// read and never write: each station's sheets and health, the exam's totals, with a class list
// the rooms and classes (expected, read, missing by name, read twice) and the keys not on it,
// and the keys read more than once. The page (varnel-center serve) gets it as JSON; each table
// is also a CSV file.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace varnel::center {

class PgConnection;

// A station counts as unreachable when it said it reads and has not been heard of this long.
inline constexpr int kSilentSeconds = 60;

// The exams the center knows of: those with sheets, stations or a list.
std::optional<QStringList> dashboardExams(PgConnection& db, QString& error);

// The state of `exam` (the first exam the center knows when it is empty); nothing with
// `error` when the center does not answer.
std::optional<QJsonObject> dashboardState(PgConnection& db, const QString& exam, QString& error);

// The tables of a state that can be downloaded, by their file names' stems.
QStringList dashboardTables();
// One of them as CSV: ";" between fields, Windows-1254, CR LF, a header line. A field that a
// spreadsheet would take for a formula (=, +, -, @ first) gets a "'" in front. Empty for a
// table that is not one of dashboardTables().
QByteArray dashboardCsv(const QJsonObject& state, const QString& table);

// Why the connection's role must not serve the page (it can write, or is bound by nothing);
// empty when it may.
QString viewerRoleProblem(PgConnection& db);

}  // namespace varnel::center
