#pragma once
// The data file of a whole exam, for `varnel-center export` and the coordinator's page.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace varnel::center {

class PgConnection;

struct CenterExport {
    bool ok = false;
    qint64 lines = 0;
    QString error;
};

// The exam's lines of every station, ordered by station name, then batch, then sira, each
// handed to `write` as it comes from the server (ended by CR LF), so that no more than a few
// lines are ever held. With `separator`, it stands between the fields of every line whose
// field widths are known. A false from `write` stops the export.
CenterExport streamExam(PgConnection& db, const QString& exam,
                        const std::optional<QString>& separator,
                        const std::function<bool(const QByteArray&)>& write);

// The same into `dataFile`, as Windows-1254 lines ended by CR LF. The file is written beside
// its final name, synced and renamed, so a cut export never leaves half a file; an exam of
// which the center holds no line leaves no file and names the exams it holds.
CenterExport exportExam(PgConnection& db, const QString& exam, const QString& dataFile,
                        const std::optional<QString>& separator);

// A stored line with another separator between its fields: `widths` are the byte widths of
// its fields, the line's own separator is whatever stands between them. The line unchanged
// when the widths do not fit it.
QByteArray reseparated(const QByteArray& line, const std::vector<int>& widths,
                       const QByteArray& separator);

}  // namespace varnel::center
