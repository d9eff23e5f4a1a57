#include "batch/sheet_notes.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>

#include "text/platform.h"

namespace varnel {

namespace {

// "tepsi 1 <batch> <fed> <toTray> <inTray> <check>" padded to one fixed size, so that every
// write replaces the whole record; the check tells a record cut short by a power cut.
constexpr qint64 kRecordSize = 96;
const QByteArray kTag = QByteArrayLiteral("tepsi 1");

quint32 checkOf(const QByteArray& text) {
    quint32 h = 2166136261u;  // FNV-1a
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

QByteArray recordOf(const SheetNote& note) {
    const QByteArray body = kTag + ' ' + QByteArray::number(note.batch, 16) + ' ' +
                            QByteArray::number(note.fed) + ' ' + QByteArray::number(note.toTray) +
                            ' ' + QByteArray::number(note.inTray);
    QByteArray record = body + ' ' + QByteArray::number(checkOf(body), 16);
    return record.leftJustified(kRecordSize - 1, ' ') + '\n';
}

}  // namespace

QString SheetNotes::pathFor(const QString& databasePath) {
    return databasePath + QStringLiteral("-tepsi");
}

std::optional<SheetNote> SheetNotes::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QList<QByteArray> f = file.read(kRecordSize).simplified().split(' ');
    if (f.size() != 7 || f[0] + ' ' + f[1] != kTag) return std::nullopt;
    const QByteArray body = f.mid(0, 6).join(' ');
    bool ok[5] = {};
    SheetNote note;
    note.batch = f[2].toULongLong(&ok[0], 16);
    note.fed = f[3].toLongLong(&ok[1]);
    note.toTray = f[4].toLongLong(&ok[2]);
    note.inTray = f[5].toLongLong(&ok[3]);
    const quint32 check = f[6].toUInt(&ok[4], 16);
    for (const bool b : ok)
        if (!b) return std::nullopt;
    if (check != checkOf(body)) return std::nullopt;
    return note;
}

bool SheetNotes::write(const QString& path, const SheetNote& note, bool synced) {
    if (file_.isOpen() && file_.fileName() != path) file_.close();
    bool made = false;
    if (!file_.isOpen()) {
        made = !QFileInfo::exists(path);
        file_.setFileName(path);
        if (!file_.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) return false;
    }
    const QByteArray record = recordOf(note);
    if (!writeAt(file_.handle(), 0, record.constData(), record.size())) return false;
    if (!synced) return true;
    // A new file's name must reach the disk with it.
    if (made) syncFolderToDisk(QFileInfo(path).absolutePath());
    return syncToDisk(file_.handle());
}

void SheetNotes::close() {
    file_.close();
}

}  // namespace varnel
