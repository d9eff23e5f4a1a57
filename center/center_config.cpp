/*
 * Turns the bytes of one key=value file into either a usable configuration or a message for the
 * operator. readCenterConfig finds and reads the file, then hands its bytes to parseCenterConfig,
 * which stops at the first problem it meets. Three outcomes stay apart: no file leaves present
 * false, a bad file sets present and error, and a good one sets present and config.
 */
#include "center/center_config.h"

#include <QFile>
#include <QStringConverter>
#include <QStringList>
#include <QSysInfo>

#include "center/center_schema.h"
#include "center/pg_connection.h"
#include "text/folder.h"
#include "text/textfile.h"

namespace varnel::center {

namespace {

CenterConfigRead refused(const QString& name, const QString& why) {
    CenterConfigRead read;
    read.present = true;
    read.error = name + QStringLiteral(": ") + why +
                 QStringLiteral("\rOkunan kağıtlar merkeze gönderilmeyecek.");
    return read;
}

// Turns a zero-based index into a line number: index 0 gives "(satır 1)". Skipped lines count too,
// since the index runs over the whole file.
QString lineNote(qsizetype index) {
    return QStringLiteral(" (satır ") + QString::number(index + 1) + u')';
}

}  // namespace

CenterConfigRead parseCenterConfig(const QByteArray& bytes, const QString& name) {
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return refused(name, QStringLiteral("dosya UTF-8 değil"));
    // A byte order mark still in the text would stick to the first key and get it refused as
    // unknown.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

    CenterConfig config;
    bool haveConninfo = false;
    const QStringList lines = splitTextLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';')) continue;
        const qsizetype eq = line.indexOf(u'=');
        // Covers both a line without "=" (-1) and one with nothing before it (0).
        if (eq <= 0) return refused(name, QStringLiteral("anahtar=değer değil") + lineNote(i));
        // Only the first "=" splits, so conninfo=host=a port=1 keeps "host=a port=1" as its value.
        // A repeated key overwrites the earlier value.
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == u"conninfo") {
            config.conninfo = value;
            haveConninfo = true;
        } else if (key == u"station") {
            config.station = value;
        } else if (key == u"exam") {
            config.exam = value;
        } else {
            return refused(name, QStringLiteral("bilinmeyen anahtar \"") + line.left(eq).trimmed() +
                                     u'"' + lineNote(i));
        }
    }
    if (!haveConninfo || config.conninfo.isEmpty())
        return refused(name, QStringLiteral("conninfo= satırı yok"));
    if (const QString problem = conninfoProblem(config.conninfo); !problem.isEmpty())
        return refused(name, problem);
    // The fallback comes before the length check, so that a host name is held to the same limit,
    // counted in UTF-8 bytes: "ş" takes two.
    if (config.station.isEmpty()) config.station = QSysInfo::machineHostName();
    if (config.station.isEmpty())
        return refused(name, QStringLiteral("istasyon adı yok (station=) ve makine adı alınamadı"));
    // The center's role would be cut to its first bytes, and every row refused.
    if (const qsizetype length = config.station.toUtf8().size(); length > kRoleNameBytes)
        return refused(name, QStringLiteral("istasyon adı \"") + config.station +
                                 QStringLiteral("\" ") + QString::number(length) +
                                 QStringLiteral(" bayt; merkez en çok ") +
                                 QString::number(kRoleNameBytes) +
                                 QStringLiteral(" baytlık bir adı tutar (station=)"));

    CenterConfigRead read;
    read.present = true;
    read.config = config;
    return read;
}

CenterConfigRead readCenterConfig(const QString& dir) {
    if (!folderHasFile(dir, kCenterFileName)) return {};
    const QString path = folderEntry(dir, kCenterFileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(kCenterFileName, QStringLiteral("dosya okunamadı: ") + file.errorString());
    return parseCenterConfig(file.readAll(), kCenterFileName);
}

}  // namespace varnel::center
