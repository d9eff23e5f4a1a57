/*
 * Looks at a results database file before it is used for writing and turns failures into a cause
 * and an operator message. The probe goes from cheap checks to costly ones: path length, file
 * type, the first bytes, then a read-only SQLite open with a structure check and a look at the
 * table names. SQLite failures there pass through the same code mapping that serves a Qt
 * connection's errors, so both give the same DbProblem for the same code. The two text functions
 * then build the Turkish message from that value, the path and an optional detail.
 */
#include "batch/results_db_probe.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QUrl>
#include <cerrno>

namespace varnel {

namespace {

// The length is given because the terminating zero byte belongs to the 16-byte signature; built
// from the literal alone, the array would stop at 15 bytes.
const QByteArray kSqliteHeader("SQLite format 3\0", 16);

// An Access (Jet or ACE) file: the database this one stands in for.
bool isAccessFile(const QByteArray& head) {
    // For a file shorter than this, mid() returns fewer bytes or none, so the comparison simply
    // fails.
    return head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB";
}

}  // namespace

// Masking with 0xff reduces an extended code to its primary one: 778 (SQLITE_IOERR_WRITE) becomes
// 10, SQLITE_IOERR. The system's errno counts just for SQLITE_CANTOPEN and SQLITE_IOERR, which by
// themselves don't say whether the disk is full or access was denied. No input gives None, not
// even SQLITE_OK, so call this after a failure.
DbProblem problemOfCode(int code, int systemErrno) {
    switch (code & 0xff) {
        case SQLITE_FULL:
            return DbProblem::DiskFull;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return DbProblem::NoPermission;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DbProblem::Busy;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return DbProblem::Damaged;
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
            if (systemErrno == ENOSPC) return DbProblem::DiskFull;
            if (systemErrno == EACCES || systemErrno == EPERM || systemErrno == EROFS)
                return DbProblem::NoPermission;
            return DbProblem::DiskError;
        default:
            return DbProblem::DiskError;
    }
}

namespace {

// Closes the connection on every return path. SQLite may hand out a handle even when the open
// fails, and that one must be closed too; closing null does nothing. A statement still open would
// make sqlite3_close refuse, so each one is finalized before its function returns.
struct Handle {
    sqlite3* db = nullptr;
    ~Handle() { sqlite3_close(db); }
    ProbeResult failure() const {
        if (!db) return {DbProblem::DiskError, QStringLiteral("out of memory")};
        return {problemOfCode(sqlite3_extended_errcode(db), sqlite3_system_errno(db)),
                QString::fromUtf8(sqlite3_errmsg(db))};
    }
};

// A file name as an SQLite URI, so that the open can say "read only, and touch nothing".
QByteArray uriOf(const QString& path) {
    // Slashes and the drive colon stay as they are, while a "?", "#" or "%" in a folder name is
    // encoded, as it would otherwise be read as URI syntax. "/a b/okuma.mdb" becomes
    // "file:/a%20b/okuma.mdb".
    return "file:" + QUrl::toPercentEncoding(QDir::fromNativeSeparators(path), "/:");
}

// Tables every results database of this program holds; others (of a later version) may come
// beside them.
bool tablesAreOurs(const QSet<QString>& tables) {
    // The names must arrive in lower case, as the probe inserts them: "AlanAdi" is looked up as
    // "alanadi".
    if (tables.isEmpty()) return true;  // an SQLite file that never got a table
    return tables.contains(QStringLiteral("okuma")) && tables.contains(QStringLiteral("alanadi"));
}

}  // namespace

bool pathTooLongForSqlite(const QString& path) {
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs) return false;
    // SQLite works on the full name and adds "-journal" or "-wal" to it.
    const qsizetype bytes = QFile::encodeName(QFileInfo(path).absoluteFilePath()).size();
    // The 8 is the length of "-journal", the longer suffix. With a limit of 512, a name of 503
    // bytes passes and one of 504 is too long. Bytes are counted, not characters, since a Turkish
    // letter can take two.
    return bytes + 8 >= vfs->mxPathname;
}

// Each early return carries a problem; the empty result at the end means the file passed every
// check.
ProbeResult probeResultsFile(const QString& path) {
    if (pathTooLongForSqlite(path)) return {DbProblem::PathTooLong, {}};
    const QFileInfo info(path);
    // A folder under this name ends here, and so does a missing file.
    if (!info.isFile()) return {DbProblem::NotOurs, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {file.error() == QFileDevice::PermissionsError ? DbProblem::NoPermission
                                                              : DbProblem::DiskError,
                file.errorString()};
    }
    const QByteArray head = file.read(100);
    file.close();
    // Done before SQLite sees the file, because SQLite would not tell an Access file from a
    // damaged one. A file of zero bytes has no signature and counts as Damaged.
    if (!head.startsWith(kSqliteHeader))
        return {isAccessFile(head) ? DbProblem::NotOurs : DbProblem::Damaged, {}};

    // Without a write-ahead log beside it the file alone is looked at, as a file that cannot
    // change: SQLite then makes no "-wal" or "-shm" file. With one, its sheets count too, and
    // the file is never taken for one that cannot change. SQLite keeps the log beside the file
    // a link leads to, not beside the link.
    const QString real = info.canonicalFilePath().isEmpty() ? path : info.canonicalFilePath();
    const QFileInfo wal(real + QStringLiteral("-wal"));
    // An empty log holds no sheets, so it is treated like a missing one. With "immutable=1" SQLite
    // also takes no locks, which is acceptable just as long as nothing writes to the file
    // meanwhile.
    const QByteArray uri =
        uriOf(path) + (wal.exists() && wal.size() > 0 ? "?mode=ro" : "?immutable=1");
    Handle h;
    // Without SQLITE_OPEN_URI the text after "?" could be taken as part of the file name instead
    // of as options.
    if (sqlite3_open_v2(uri.constData(), &h.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK)
        return h.failure();
    // Another program's short lock is waited out for up to 5 seconds before it is reported as
    // Busy.
    sqlite3_busy_timeout(h.db, 5000);

    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(h.db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
        return h.failure();
    // A sound file gives the single row "ok"; otherwise the first row describes a fault, and it
    // becomes the detail. The text belongs to the statement, so it is copied before the finalize.
    const int stepped = sqlite3_step(check);
    const QString verdict =
        stepped == SQLITE_ROW
            ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)))
            : QString();
    sqlite3_finalize(check);
    // Finalizing a statement whose step failed keeps that step's error on the connection, so
    // failure() can still read it here.
    if (stepped != SQLITE_ROW) return h.failure();
    if (verdict != u"ok") return {DbProblem::Damaged, verdict};

    sqlite3_stmt* names = nullptr;
    if (sqlite3_prepare_v2(h.db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &names,
                           nullptr) != SQLITE_OK)
        return h.failure();
    QSet<QString> tables;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(names)) == SQLITE_ROW)
        tables.insert(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(names, 0)))
                .toLower());
    sqlite3_finalize(names);
    // If the loop ended on an error, the set may be incomplete, and judging it could call this
    // program's own database NotOurs.
    if (step != SQLITE_DONE) return h.failure();
    if (!tablesAreOurs(tables)) return {DbProblem::NotOurs, {}};
    return {};
}

// Prefers the live SQLite handle, which has the extended code and errno. It holds the state of the
// latest call on the connection, so ask before running another statement there.
DbProblem problemOf(const QSqlDatabase& db, const QSqlError& error) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The type name is checked first because the cast below is valid just for a variant that
    // really holds an sqlite3 pointer.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
        if (connection && sqlite3_extended_errcode(connection) != SQLITE_OK)
            return problemOfCode(sqlite3_extended_errcode(connection),
                                 sqlite3_system_errno(connection));
    }
    // A connection that did not open is gone; its code is in the error alone.
    bool known = false;
    const int code = error.nativeErrorCode().toInt(&known);
    if (!known) return DbProblem::DiskError;
    int systemErrno = 0;
    // With the handle gone errno is lost too, so a folder that can't be written stands in for it:
    // code 14 (SQLITE_CANTOPEN) then gives NoPermission, and DiskError otherwise.
    if ((code & 0xff) == SQLITE_CANTOPEN &&
        !QFileInfo(QFileInfo(db.databaseName()).absolutePath()).isWritable())
        systemErrno = EACCES;
    return problemOfCode(code, systemErrno);
}

QString problemCause(DbProblem problem) {
    switch (problem) {
        case DbProblem::PathTooLong:
            return QStringLiteral("Program klasörünün yolu veritabanı için çok uzun.");
        case DbProblem::NoPermission:
            return QStringLiteral(
                "Dosyayı ya da bulunduğu klasörü okuma veya yazma izni yok (disk salt okunur "
                "olabilir).");
        case DbProblem::DiskFull:
            return QStringLiteral("Dosyanın bulunduğu diskte yer kalmadı.");
        case DbProblem::Busy:
            return QStringLiteral("Dosya başka bir program tarafından kullanılıyor.");
        case DbProblem::NotOurs:
            return QStringLiteral(
                "Dosya bu programın sonuç veritabanı değil, başka bir programın dosyası.");
        case DbProblem::Damaged:
            return QStringLiteral("Dosya bozuk.");
        case DbProblem::Replaced:
            return QStringLiteral(
                "Dosya ya da günlüğü program çalışırken silindi, taşındı ya da değiştirildi.");
        case DbProblem::DiskError:
        case DbProblem::None:
            break;
    }
    // Shared by DiskError and None, so a caller gets a sentence for every value.
    return QStringLiteral("Disk okunamadı ya da yazılamadı.");
}

// Joins the cause, the advice, the path on its own line and, when there is one, the detail. Pass
// `untouched` as true only if nothing was written to the file, since the operator is then told so.
QString unusableMessage(DbProblem problem, const QString& path, const QString& detail,
                        bool untouched) {
    // Left out where the advice is itself to copy or move files, and for Busy, where closing the
    // other program is enough.
    const QString keep = QStringLiteral(
        "Dosyada veri dosyasına yazılmamış kağıtlar olabilir: dosyayı silmeyiniz, taşımayınız.");
    QString advice;
    switch (problem) {
        case DbProblem::PathTooLong:
            advice = QStringLiteral(
                "Program klasörünü bütün dosyalarıyla daha kısa bir yola kopyalayıp programı "
                "oradan başlatınız.");
            break;
        case DbProblem::NoPermission:
            advice = QStringLiteral("İzinleri düzeltip programı yeniden başlatınız. ") + keep;
            break;
        case DbProblem::DiskFull:
            advice = QStringLiteral("Diskte yer açıp programı yeniden başlatınız. ") + keep;
            break;
        case DbProblem::Busy:
            advice = QStringLiteral("O programı kapatıp bu programı yeniden başlatınız.");
            break;
        case DbProblem::NotOurs:
            advice = QStringLiteral(
                "Okunan kağıtlar kaydedilemez: dosyayı başka bir klasöre taşıyıp programı "
                "yeniden başlatınız.");
            break;
        case DbProblem::Damaged:
            advice = keep + QStringLiteral(" Kurtarılması için teknik destek isteyiniz.");
            break;
        case DbProblem::Replaced:
        case DbProblem::DiskError:
        case DbProblem::None:
            advice = QStringLiteral("Diski denetleyip programı yeniden başlatınız. ") + keep;
            break;
    }
    QString text = QStringLiteral("okuma.mdb sonuç veritabanı açılamadı! ") + problemCause(problem);
    if (untouched) text += QStringLiteral(" Dosyaya dokunulmadı.");
    text += u' ' + advice + u'\n' + QDir::toNativeSeparators(path);
    if (!detail.isEmpty()) text += u'\n' + detail;
    return text;
}

}  // namespace varnel
