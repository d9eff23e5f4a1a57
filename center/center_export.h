#pragma once
// What the center holds: a line a station for `varnel-center status`, and the data file of a
// whole exam for `varnel-center export`.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace varnel::center {

class PgConnection;

// "istasyon1: 120 kağıt, ilk 2025-01-02 10:00:01+03, son 2025-01-02 10:20:00+03", one line
// a station in name order; every exam when `exam` is empty.
std::optional<QStringList> centerStatus(PgConnection& db, const QString& exam, QString& error);

struct CenterExport {
    bool ok = false;
    qint64 lines = 0;
    QString error;
};

// Writes the exam's lines of every station, ordered by station name, then batch, then sira,
// as Windows-1254 lines ended by CR LF. The file is written beside its final name, synced and
// renamed, so a cut export never leaves half a file. With `separator`, it stands between the
// fields of every line whose field widths are known.
CenterExport exportExam(PgConnection& db, const QString& exam, const QString& dataFile,
                        const std::optional<QString>& separator);

// A stored line with another separator between its fields: `widths` are the byte widths of
// its fields, the line's own separator is whatever stands between them. The line unchanged
// when the widths do not fit it.
QByteArray reseparated(const QByteArray& line, const std::vector<int>& widths,
                       const QByteArray& separator);

}  // namespace varnel::center
