#include "batch/sheet_notes.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <array>
#include <charconv>
#include <cstring>

#include "text/platform.h"

namespace varnel {

namespace {

// "tepsi 1 <batch> <fed> <toTray> <inTray> <check>" padded to one fixed size, so that every
// write replaces the whole record; the check tells a record cut short by a power cut.
constexpr qint64 kRecordSize = 96;
const QByteArray kTag = QByteArrayLiteral("tepsi 1");

quint32 checkOf(QByteArrayView text) {
    quint32 h = 2166136261u;  // FNV-1a
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// The record of `note`, built in place: it is written twice a sheet.
class Record {
  public:
    explicit Record(const SheetNote& note) {
        add(kTag);
        add(' ').number(note.batch, 16).add(' ').number(note.fed).add(' ').number(note.toTray);
        add(' ').number(note.inTray);
        const quint32 check = checkOf(view());
        add(' ').number(check, 16);
        // Padded to the record's size, the line end last; a longer one stays whole.
        while (size_ < kRecordSize - 1) bytes_[size_++] = ' ';
        bytes_[size_++] = '\n';
    }
    QByteArrayView view() const { return {bytes_.data(), static_cast<qsizetype>(size_)}; }

  private:
    Record& add(char c) {
        bytes_[size_++] = c;
        return *this;
    }
    Record& add(QByteArrayView text) {
        std::memcpy(bytes_.data() + size_, text.data(), static_cast<std::size_t>(text.size()));
        size_ += static_cast<std::size_t>(text.size());
        return *this;
    }
    template <typename Number>
    Record& number(Number n, int base = 10) {
        size_ = static_cast<std::size_t>(
            std::to_chars(bytes_.data() + size_, bytes_.data() + bytes_.size(), n, base).ptr -
            bytes_.data());
        return *this;
    }
    // The tag, four numbers of at most 20 characters, the check and the blanks between.
    std::array<char, 128> bytes_{};
    std::size_t size_ = 0;
};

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
    const Record record(note);
    if (!writeAt(file_.handle(), 0, record.view().data(), record.view().size())) return false;
    if (!synced) return true;
    // A new file's name must reach the disk with it.
    if (made) syncFolderToDisk(QFileInfo(path).absolutePath());
    return syncToDisk(file_.handle());
}

void SheetNotes::close() {
    file_.close();
}

}  // namespace varnel
