/*
 * Keeps the accepted sheets of a batch in an SQLite file, together with the batch's data file name
 * and the progress of its export. Opening probes the file, switches on the write-ahead log,
 * creates missing tables, reads the column layout back from them and prepares the statements from
 * that layout. Rebuilding swaps the sheet tables for those of a new form and repeats the layout
 * and statement steps, since both depend on the columns. Storing a sheet first checks that the
 * files on disk are still the ones that were opened.
 */
#include "batch/results_db.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>
#include <atomic>

#include "batch/results_db_impl.h"
#include "batch/results_db_probe.h"
#include "batch/results_grid_model.h"
#include "text/folder.h"
#include "text/number.h"

namespace varnel {

namespace {

const QString kDriver = QStringLiteral("QSQLITE");
const QString kFileName = QStringLiteral("okuma.mdb");

const QString& emptyText() {
    static const QString empty = QStringLiteral("");
    return empty;
}

// Reads the size out of a declared column type: "VARCHAR(12)" gives 12, while a type without a
// number in brackets, such as "REAL", gives 0.
int sizeOfType(const QString& type) {
    static const QRegularExpression size(QStringLiteral("\\((\\d+)\\)"));
    const QRegularExpressionMatch m = size.match(type);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Window i's field size: the reader's own where it gives one, else the form's.
int fieldSizeOf(const FormDefinition& form, const QStringList& FieldSizes, int window) {
    if (window < 1 || static_cast<std::size_t>(window) > form.windows.size()) return 0;
    // The list counts from 0 and windows from 1, so window 3 takes entry 2. Once the list has an
    // entry, the form's sizes are not consulted, even for windows beyond the list's end.
    const QString& size =
        FieldSizes.isEmpty() ? form.window(window).FieldSize : FieldSizes.value(window - 1);
    return std::max(0, static_cast<int>(textInt16(size)));
}

// Columns are numbered by window from first to last, so the overflow table goes on counting where
// the main one ends; loadLayout relies on this order. "Sira" closes the list, which is why each
// window column can end in a comma.
QString createTable(const QString& table, const FormDefinition& form, const QStringList& FieldSizes,
                    int first, int last) {
    QString sql = QStringLiteral("CREATE TABLE ") + quoted(table) + QStringLiteral(" (");
    for (int i = first; i <= last; ++i)
        sql += quoted(fieldName(i)) + QStringLiteral(" VARCHAR(") +
               QString::number(fieldSizeOf(form, FieldSizes, i)) + QStringLiteral("), ");
    return sql + QStringLiteral("\"Sira\" REAL)");
}

}  // namespace

// --- Impl -------------------------------------------------------------------------------------

bool ResultsDb::Impl::exec(const QString& sql) {
    QSqlQuery q(db());
    if (q.exec(sql)) return true;
    return failOn(QStringLiteral("okuma.mdb sonuç veritabanına yazılamadı!"), q.lastError());
}

// The result is false in every case, so a failing method can end with "return fail(...)". The
// cause in failedProblem stays as it was; failOn sets both.
bool ResultsDb::Impl::fail(const QString& message, const QString& detail) {
    error = detail.isEmpty() ? message : message + u'\n' + detail;
    return false;
}

// The cause is worked out from the connection as well as the error, so this has to run before a
// rollback or another statement on it.
bool ResultsDb::Impl::failOn(const QString& message, const QSqlError& sqlError) {
    failedProblem = problemOf(db(), sqlError);
    return fail(message, sqlError.text());
}

// Prepared statements belong to one connection and one table layout, so they are released before
// the connection is closed or the tables are dropped.
void ResultsDb::Impl::forgetStatements() {
    store.reset();
}

sqlite3* ResultsDb::Impl::handle() const {
    const QSqlDatabase database = db();
    if (!database.isOpen()) return nullptr;
    // Qt's SQLite driver hands out its sqlite3 handle; it links the same SQLite library.
    const QVariant h = database.driver()->handle();
    // The cast below is valid only for a variant that really holds an sqlite3 pointer, so the type
    // name is compared first; anything else gives null.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

// Derives the field sizes and the key window from the tables themselves, so a database opened
// after a restart needs no form. A table that cannot be read leaves its list empty, and the result
// is true all the same.
bool ResultsDb::Impl::loadLayout() {
    mainSizes.clear();
    overflowSizes.clear();
    key = 0;
    const auto readFields = [this](const QString& table, int first, std::vector<int>& sizes) {
        QSqlQuery q(db());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("PRAGMA table_info(") + quoted(table) + u')')) return;
        while (q.next()) {
            // A column counts only when it has the name of the next expected window; others, such
            // as "Sira", are skipped. If the column of window 3 were missing, that of window 4
            // would be compared with the name for 3 and skipped too, leaving two sizes.
            if (q.value(1).toString() != fieldName(first + static_cast<int>(sizes.size())))
                continue;
            sizes.push_back(sizeOfType(q.value(2).toString()));
        }
    };
    readFields(QStringLiteral("okuma"), 1, mainSizes);
    // Overflow windows exist only behind a full main table, so "okumaa" is not read while the main
    // table has fewer columns than the limit.
    if (mainSizes.size() == static_cast<std::size_t>(kMainFieldLimit))
        readFields(QStringLiteral("okumaa"), kMainFieldLimit + 1, overflowSizes);

    QSqlQuery q(db());
    // Column 2 of the answer is the name of the indexed column. Without the index there is no row,
    // and key stays 0, meaning no key window.
    if (q.exec(QStringLiteral("PRAGMA index_info(\"bir\")")) && q.next()) {
        const QString name = q.value(2).toString();
        if (name.startsWith(QStringLiteral("Alan"))) {
            const int window = name.mid(4).toInt();
            if (window >= 1 && window <= static_cast<int>(mainSizes.size())) key = window;
        }
    }
    return true;
}

// Has to follow loadLayout, because the statements are made for the column counts found there. The
// first overflow window is kMainFieldLimit + 1, whether or not there are any.
bool ResultsDb::Impl::prepareStatements() {
    forgetStatements();
    QString detail;
    switch (store.prepare(handle(), static_cast<int>(mainSizes.size()), kMainFieldLimit + 1,
                          static_cast<int>(overflowSizes.size()), &detail)) {
        case SheetStore::Prepared::Ready:
            break;
        case SheetStore::Prepared::NoConnection:
            return fail(QStringLiteral("okuma.mdb sonuç veritabanına yazılamadı!"), detail);
        case SheetStore::Prepared::NoMainTable:
            return fail(QStringLiteral("okuma.mdb sonuç veritabanında \"okuma\" tablosu yok!"),
                        detail);
        case SheetStore::Prepared::NoOverflowTable:
            return fail(QStringLiteral("okuma.mdb sonuç veritabanında \"okumaa\" tablosu yok!"),
                        detail);
    }
    if (key > 0) store.prepareKey(key);
    return true;
}

// A missing entry and a failed query both give nullopt, so callers treat an entry that cannot be
// read as one that was not written.
std::optional<QString> ResultsDb::Impl::meta(const QString& name) {
    QSqlQuery q(db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"Deger\" FROM \"Bilgi\" WHERE \"Anahtar\" = ?"));
    q.addBindValue(name);
    if (!q.exec() || !q.next()) return std::nullopt;
    return q.value(0).toString();
}

// "Anahtar" is the primary key, so OR REPLACE overwrites an older value instead of failing on the
// duplicate. No transaction is begun here, which lets a caller group several entries into its own.
bool ResultsDb::Impl::setMeta(const QString& name, const QString& value) {
    QSqlQuery q(db());
    q.prepare(
        QStringLiteral("INSERT OR REPLACE INTO \"Bilgi\" (\"Anahtar\", \"Deger\") "
                       "VALUES (?, ?)"));
    q.addBindValue(name);
    q.addBindValue(value);
    if (q.exec()) return true;
    return failOn(QStringLiteral("okuma.mdb sonuç veritabanına yazılamadı!"), q.lastError());
}

// Removing a name that is not stored succeeds as well, so clearing may be repeated.
bool ResultsDb::Impl::removeMeta(const QString& name) {
    QSqlQuery q(db());
    q.prepare(QStringLiteral("DELETE FROM \"Bilgi\" WHERE \"Anahtar\" = ?"));
    q.addBindValue(name);
    if (q.exec()) return true;
    return failOn(QStringLiteral("okuma.mdb sonuç veritabanına yazılamadı!"), q.lastError());
}

namespace {
const QString kMarkPath = QStringLiteral("exportPath");
const QString kMarkSize = QStringLiteral("exportSize");
const QString kMarkRow = QStringLiteral("exportRow");
const QString kDataFile = QStringLiteral("dataFile");
const QString kAppendAnswer = QStringLiteral("appendAnswer");
}  // namespace

std::optional<ExportMark> ResultsDb::Impl::exportMark() {
    const std::optional<QString> markPath = meta(kMarkPath);
    const std::optional<QString> markSize = meta(kMarkSize);
    // Path and size together make a mark. A missing row number reads as 0, which
    // settleExportedRows takes as nothing to delete.
    if (!markPath || !markSize) return std::nullopt;
    return ExportMark{*markPath, markSize->toLongLong(),
                      meta(kMarkRow).value_or(QString()).toLongLong()};
}

// The three entries change together or not at all, since a path paired with the size of another
// export would describe a state the data file never had. It begins its own transaction, and SQLite
// does not nest them, so it must not be called inside one.
bool ResultsDb::Impl::setExportMark(const ExportMark& mark) {
    QSqlDatabase database = db();
    if (!database.transaction()) return false;
    if (setMeta(kMarkPath, mark.path) && setMeta(kMarkSize, QString::number(mark.size)) &&
        setMeta(kMarkRow, QString::number(mark.lastRow)) && database.commit())
        return true;
    database.rollback();
    return false;
}

// Stops at the first failure and has no transaction of its own; rebuild calls it inside the one
// that replaces the tables.
bool ResultsDb::Impl::clearExportMark() {
    return removeMeta(kMarkPath) && removeMeta(kMarkSize) && removeMeta(kMarkRow);
}

// Finishes an export that ended after writing lines but before deleting their rows; left in place,
// these would be exported twice. With lastRow 40, rows up to rowid 40 go and row 41 stays. A mark
// that is refused leaves all rows alone and still counts as success, so the database can be
// opened.
bool ResultsDb::Impl::settleExportedRows() {
    const std::optional<ExportMark> mark = exportMark();
    if (!mark || mark->lastRow <= 0 || !markRefusal(*mark).isEmpty()) return true;
    QSqlDatabase database = db();
    if (!database.transaction()) return false;
    const auto deleteUpTo = [&](const QString& sql) {
        QSqlQuery q(database);
        q.prepare(sql);
        q.addBindValue(mark->lastRow);
        if (q.exec()) return true;
        return failOn(QStringLiteral("okuma.mdb sonuç veritabanına yazılamadı!"), q.lastError());
    };
    // Overflow rows go first: they are found through the "Sira" values of the main rows, which the
    // next statement deletes.
    bool ok = overflowSizes.empty() ||
              deleteUpTo(QStringLiteral("DELETE FROM \"okumaa\" WHERE \"Sira\" IN "
                                        "(SELECT \"Sira\" FROM \"okuma\" WHERE rowid <= ?)"));
    ok = ok && deleteUpTo(QStringLiteral("DELETE FROM \"okuma\" WHERE rowid <= ?"));
    // The row number is reset in the same transaction as the deletion. SQLite starts again at
    // rowid 1 in an emptied table, so an old number would later match new sheets that were not
    // exported.
    if (ok && setMeta(kMarkRow, QStringLiteral("0")) && database.commit()) return true;
    database.rollback();
    return false;
}

// Gives the reason why a mark must not be acted on, or an empty text when it may be. Both deleting
// exported rows and cutting back the data file depend on this answer.
QString ResultsDb::Impl::markRefusal(const ExportMark& mark) {
    if (mark.path != batchFilePath())
        return QStringLiteral(
                   "Yarım kalan bir aktarımın kaydı bu okumanın veri dosyasını değil, ") +
               mark.path +
               QStringLiteral(" dosyasını gösteriyor! Dosyalara dokunulmadı, kayıtlar silinmedi.");
    if (!markFileIsWhole(mark))
        return QStringLiteral("Yarım kalan aktarımın veri dosyası ") + mark.path +
               QStringLiteral(
                   " o aktarımdan bu yana kısalmış ya da silinmiş! Dosyaya "
                   "dokunulmadı, kayıtlar silinmedi.");
    return {};
}

// A relative name is resolved against the current directory, which programStart sets to the
// program folder before it opens the database. No batch file gives an empty path.
QString ResultsDb::Impl::batchFilePath() {
    const std::optional<QString> file = meta(kDataFile);
    if (!file || file->trimmed().isEmpty()) return {};
    return QFileInfo(*file).absoluteFilePath();
}

// The comparison is with an absolute path, so file has to be absolute as well; an equal path costs
// no write.
bool ResultsDb::Impl::setBatchFile(const QString& file) {
    return batchFilePath() == file || setMeta(kDataFile, file);
}

// Without the batch number the next open starts from a blank note and does not read the notes
// file.
bool ResultsDb::Impl::clearBatchInfo() {
    return removeMeta(kDataFile) && removeMeta(kAppendAnswer) && removeMeta(kTrayRow) &&
           removeMeta(kBatchId);
}

namespace {
QString logPathOf(const QString& file) {
    return file + QStringLiteral("-wal");
}
}  // namespace

// Takes the identities of the database, its log and its shared memory file as the reference for
// replacedFiles and filesInPlace. Open calls it after the first reads, because SQLite creates the
// two side files only when a database in WAL mode is used.
void ResultsDb::Impl::rememberFiles() {
    // SQLite follows a link to the file and keeps the log beside the file itself.
    resolvedPath = QFileInfo(path).canonicalFilePath();
    // The canonical path is empty when the file cannot be found under its name.
    if (resolvedPath.isEmpty()) resolvedPath = path;
    fileName = QFile::encodeName(path);
    logName = QFile::encodeName(logPathOf(resolvedPath));
    fileId = fileIdentity(resolvedPath);
    logId = fileIdentity(logName);
    memoryId = fileIdentity(resolvedPath + QStringLiteral("-shm"));
    logLost = false;
}

// Stricter than replacedFiles: an identity that could not be taken counts here as not in place,
// whereas replacedFiles has nothing to compare and reports nothing.
bool ResultsDb::Impl::filesInPlace() const {
    return !logLost && fileId && logId && memoryId && fileIdentity(fileName) == fileId &&
           fileIdentity(logName) == logId &&
           fileIdentity(resolvedPath + QStringLiteral("-shm")) == memoryId;
}

// Does nothing while the log is in place. A FULL checkpoint copies the committed pages from the
// log into the database file, waiting for other connections that are in the way.
void ResultsDb::Impl::keepFileCurrent() {
    if (!logLost) return;
    QSqlQuery q(db());
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(FULL)"));
}

// Compares the files now found under their names with those remembered at opening, and returns a
// text for the operator, empty when no change is seen. The database file is tested before its log,
// so when both have changed the first message is given and no checkpoint is run.
QString ResultsDb::replacedFiles() {
    if (!d->usable || !d->fileId) return {};
    const auto where = [this] { return u'\n' + QDir::toNativeSeparators(d->path); };
    if (fileIdentity(d->fileName) != d->fileId)
        return QStringLiteral(
                   "okuma.mdb sonuç veritabanı program çalışırken silindi, taşındı ya da yerine "
                   "başka bir dosya kondu! Bu okumanın kağıtları programın açık tuttuğu dosyada; "
                   "\"Çı&kış\" onları veri dosyasına yazar. Okumak için programı yeniden "
                   "başlatınız.") +
               where();
    if (!d->logId || fileIdentity(d->logName) == d->logId) return {};
    // Whatever the log held goes into the database file now, and every later commit too, so
    // that the file under the name holds every sheet whatever becomes of this program.
    if (!d->logLost) {
        d->store.keepLookUpsOpen(false);  // a checkpoint waits for no transaction of its own
        // The flag comes before the call, because keepFileCurrent does nothing without it. It
        // stays set until the next open, so later calls return the message without repeating these
        // steps.
        d->logLost = true;
        d->keepFileCurrent();
    }
    return QStringLiteral(
               "okuma.mdb sonuç veritabanının günlük dosyası (okuma.mdb-wal) program çalışırken "
               "silindi ya da değiştirildi! Kaydedilen kağıtlar veritabanı dosyasına yazıldı; "
               "\"Çı&kış\" onları veri dosyasına yazar. Okumak için programı yeniden "
               "başlatınız.") +
           where();
}

// --- ResultsDb --------------------------------------------------------------------------------

ResultsDb::ResultsDb() : d(new Impl) {
    // Qt keeps connections in one table by name for the whole process, so each object needs a name
    // of its own; the atomic counter keeps them apart across threads too.
    static std::atomic<int> next{0};
    d->connection = QStringLiteral("varnel-results-") + QString::number(++next);
}

// Statements go first, then the connection is closed, then its name is removed; Qt warns when a
// connection is removed while queries or copies of it are still in use.
ResultsDb::~ResultsDb() {
    d->forgetStatements();
    if (QSqlDatabase::contains(d->connection)) {
        d->db().close();
        QSqlDatabase::removeDatabase(d->connection);
    }
    delete d;
}

// May be called again, as whatever the last opening left is dropped first. The usable flag is set
// only near the end, so each early return leaves an object that refuses to store or read sheets.
ResultsDb::OpenStatus ResultsDb::open(const QString& programDir) {
    d->forgetStatements();
    if (QSqlDatabase::contains(d->connection)) {
        d->db().close();
        QSqlDatabase::removeDatabase(d->connection);
    }
    d->usable = false;
    d->problem = DbProblem::None;
    d->error.clear();
    d->mainSizes.clear();
    d->overflowSizes.clear();
    d->key = 0;
    d->path = folderEntry(programDir, kFileName);
    d->notePath = SheetNotes::pathFor(d->path);

    // The untouched flag is true only when the probe refuses an existing file; the later refusals
    // come after the connection was set up for writing.
    const auto refuse = [this](DbProblem problem, const QString& detail, bool untouched) {
        d->problem = problem;
        d->error = unusableMessage(problem, d->path, detail, untouched);
        return OpenStatus::Unusable;
    };
    const QFileInfo info(d->path);
    // An empty file holds nothing to keep; SQLite makes a database of it.
    const bool creating = !info.exists() || (info.isFile() && info.size() == 0);
    // Whether the file may be written to is settled before anything is written to it.
    const ProbeResult probe =
        creating
            ? ProbeResult{pathTooLongForSqlite(d->path) ? DbProblem::PathTooLong : DbProblem::None,
                          {}}
            : probeResultsFile(d->path);
    if (probe.problem != DbProblem::None) return refuse(probe.problem, probe.detail, !creating);

    QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, d->connection);
    db.setDatabaseName(d->path);
    // A lock held by another connection is waited for up to 5000 ms before a statement fails as
    // busy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    // The cause is taken from the failed call itself, before the connection does more.
    const auto unusable = [&](const QSqlError& error) {
        const DbProblem problem = problemOf(db, error);
        // Reached both inside and outside the transaction that creates the tables; outside it
        // there is nothing to roll back.
        db.rollback();
        db.close();
        return refuse(problem, error.text(), false);
    };
    if (!db.open()) return unusable(db.lastError());
    {
        // Each accepted sheet is on disk when its commit returns.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) return unusable(q.lastError());
        // SQLite answers with the mode really in use and may keep the old one without reporting an
        // error, so success of the statement alone does not prove that the log is on.
        if (!q.next() || q.value(0).toString().compare(u"wal", Qt::CaseInsensitive) != 0)
            return refuse(DbProblem::DiskError,
                          QStringLiteral("journal_mode=") + q.value(0).toString(), false);
        // With FULL the log is synced at each commit; under NORMAL a power cut could take back the
        // last committed sheets.
        if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL"))) return unusable(q.lastError());
        // Zeroing every freed page would write the whole table again when an export empties
        // it; its texts are in the data file anyway. Pages are still cleared where it costs
        // no extra writing.
        if (!q.exec(QStringLiteral("PRAGMA secure_delete=FAST"))) return unusable(q.lastError());
    }

    const QStringList tables = db.tables();
    QStringList create;
    if (!tables.contains(QStringLiteral("okuma")))
        create << QStringLiteral("CREATE TABLE \"okuma\" (\"Sira\" REAL)");
    // An existing file may rightly lack "okumaa", since rebuild makes it only for forms with more
    // windows than the main table holds.
    if (creating) create << QStringLiteral("CREATE TABLE \"okumaa\" (\"Sira\" REAL)");
    if (!tables.contains(QStringLiteral("okuma2")))
        create << QStringLiteral("CREATE TABLE \"okuma2\" (\"Sira\" REAL)");
    if (!tables.contains(QStringLiteral("AlanAdi")))
        create << QStringLiteral("CREATE TABLE \"AlanAdi\" (\"Alanlar\" TEXT)");
    if (!tables.contains(QStringLiteral("Bilgi")))
        create << QStringLiteral(
            "CREATE TABLE \"Bilgi\" (\"Anahtar\" TEXT PRIMARY KEY, \"Deger\" TEXT)");
    if (!create.isEmpty()) {
        // The missing tables come into being together, so a failure midway leaves no half-made
        // set.
        if (!db.transaction()) return unusable(db.lastError());
        for (const QString& sql : create) {
            QSqlQuery q(db);
            if (!q.exec(sql)) return unusable(q.lastError());
        }
        if (!db.commit()) return unusable(db.lastError());
    }

    // The layout is needed by all that follows: the statements are built from its sizes, and
    // settleExportedRows looks at the overflow sizes to decide whether "okumaa" has rows to
    // delete.
    d->loadLayout();
    d->rememberFiles();
    d->note = SheetNote{};
    if (const std::optional<QString> batch = d->meta(kBatchId)) {
        // The number is read back as hexadecimal, as rebuild wrote it. A kept note is used only
        // when its batch number is the same, so that notes of an earlier batch are not applied to
        // these rows.
        d->note.batch = batch->toULongLong(nullptr, 16);
        const std::optional<SheetNote> kept = SheetNotes::read(SheetNotes::pathFor(d->path));
        if (kept && kept->batch == d->note.batch) d->note = *kept;
    }
    if (!d->prepareStatements()) return refuse(DbProblem::Damaged, d->error, false);
    // Rows that an export cut short had already written.
    if (!d->settleExportedRows()) return refuse(d->failedProblem, d->error, false);
    d->usable = true;
    d->error.clear();
    return creating ? OpenStatus::Created : OpenStatus::Opened;
}

bool ResultsDb::usable() const {
    return d->usable;
}
DbProblem ResultsDb::problem() const {
    return d->problem;
}
DbProblem ResultsDb::lastFailure() const {
    return d->failedProblem;
}
QString ResultsDb::lastError() const {
    return d->error;
}
QSqlDatabase ResultsDb::database() const {
    return d->db();
}

// Replaces the tables and rows of the last batch with empty tables for this form. The table steps,
// field names and batch number share one transaction, so a failure brings the old tables and rows
// back.
bool ResultsDb::rebuild(const FormDefinition& form, const QStringList& FieldSizes) {
    if (!d->usable) return false;
    const int windows = std::clamp(form.WindowCount, 0, kMaxWindows);
    const int mainCount = std::min(windows, kMainFieldLimit);
    // Were the limit 200, a form of 230 windows would get 200 main columns and 30 overflow
    // columns; one of 150 would get no overflow table.
    const int overflowCount = windows > kMainFieldLimit ? windows - kMainFieldLimit : 0;

    // Rows of the last batch go with its tables, so an export it left unfinished is over too:
    // its data file keeps only the lines whose rows had left the tables.
    if (const std::optional<ExportMark> mark = d->exportMark())
        if (d->markRefusal(*mark).isEmpty()) cutBackDataFile(*mark);

    d->forgetStatements();
    QSqlDatabase db = d->db();
    if (!db.transaction())
        return d->fail(QStringLiteral("okuma.mdb sonuç veritabanına yazılamadı!"),
                       db.lastError().text());
    QStringList steps = {
        QStringLiteral("DROP TABLE IF EXISTS \"okuma\""),
        QStringLiteral("DROP TABLE IF EXISTS \"okumaa\""),
        createTable(QStringLiteral("okuma"), form, FieldSizes, 1, mainCount),
    };
    // Dropping the old table also dropped its index, so the name "bir" is free again. A key window
    // beyond the main table gets no index, and loadLayout then reports key 0.
    if (form.KeyWindow >= 1 && form.KeyWindow <= mainCount)
        steps << QStringLiteral("CREATE INDEX \"bir\" ON \"okuma\" (") +
                     quoted(fieldName(form.KeyWindow)) + u')';
    if (overflowCount > 0) {
        steps << createTable(QStringLiteral("okumaa"), form, FieldSizes, kMainFieldLimit + 1,
                             windows);
        // The export finds each row's overflow row by "Sira".
        steps << QStringLiteral("CREATE INDEX \"okumaa_Sira\" ON \"okumaa\" (\"Sira\")");
    }
    steps << QStringLiteral("DELETE FROM \"AlanAdi\"");
    bool ok = true;
    // After the first failure the remaining steps are skipped, so the error text stays that of the
    // step that failed.
    for (const QString& sql : steps) ok = ok && d->exec(sql);
    if (ok) {
        QSqlQuery names(db);
        ok = names.prepare(QStringLiteral("INSERT INTO \"AlanAdi\" (\"Alanlar\") VALUES (?)"));
        for (int i = 1; ok && i <= windows; ++i) {
            const QString name = static_cast<std::size_t>(i) <= form.windows.size()
                                     ? form.window(i).FieldName
                                     : QString();
            // Each window gets a row, nameless ones too, so that the position of a name is its
            // window number. Qt would bind a null string as SQL NULL.
            names.bindValue(0, name.isNull() ? emptyText() : name);
            ok = names.exec();
        }
        if (!ok)
            d->fail(QStringLiteral("okuma.mdb sonuç veritabanına yazılamadı!"),
                    names.lastError().text());
    }
    // The notes of the trays begin anew with the batch.
    const quint64 batch = QRandomGenerator::system()->generate64() | 1;
    // The new number cannot be 0, because its lowest bit is set. It is stored with the new tables,
    // so rows and batch number change at the same moment.
    ok = ok && d->clearExportMark() && d->removeMeta(kTrayRow) &&
         d->setMeta(kBatchId, QString::number(batch, 16));
    if (!ok || !db.commit()) {
        // If ok still holds, only the commit failed and has no text yet; otherwise the text of the
        // failed step is kept.
        if (ok)
            d->fail(QStringLiteral("okuma.mdb sonuç veritabanına yazılamadı!"),
                    db.lastError().text());
        db.rollback();
        // The rollback restored the old tables, so sizes and statements are made for them again
        // and the old rows remain usable.
        d->loadLayout();
        d->prepareStatements();
        return false;
    }
    d->loadLayout();
    // Changed only after the commit, so a failed rebuild keeps the note of the old batch.
    d->note = SheetNote{batch, 0, 0, 0};
    d->writeNote(true);
    d->keepFileCurrent();
    return d->prepareStatements();
}

int ResultsDb::OverflowFieldCount() const {
    return static_cast<int>(d->overflowSizes.size());
}

int ResultsDb::windowFieldCount() const {
    return static_cast<int>(d->mainSizes.size() + d->overflowSizes.size());
}

// Main fields come first, then overflow fields, so the size of window i is entry i - 1.
std::vector<int> ResultsDb::fieldSizes() const {
    std::vector<int> sizes = d->mainSizes;
    sizes.insert(sizes.end(), d->overflowSizes.begin(), d->overflowSizes.end());
    return sizes;
}

int ResultsDb::keyWindow() const {
    return d->key;
}

ResultsGridModel* ResultsDb::createGridModel(QObject* parent) const {
    if (!d->usable) return nullptr;
    // Rowid order is the order the sheets came in.
    return new ResultsGridModel(d->db(), QStringLiteral("okuma"), parent);
}

// True only when the row was stored. The caller puts the sheet in the accepted tray on this
// answer, and otherwise reads lastFailure and lastError for its message.
bool ResultsDb::addRecord(const QStringList& texts, qint64 sira) {
    // A sheet stored in a file no longer found under its name would be lost with the program.
    if (const QString replaced = d->usable ? replacedFiles() : QString(); !replaced.isEmpty()) {
        d->failedProblem = DbProblem::Replaced;
        return d->fail(QStringLiteral("Kağıt okuma.mdb sonuç veritabanına kaydedilemedi!"),
                       replaced);
    }
    QString detail;
    if (d->usable && d->store.store(texts, sira, d->sheetHook, &detail)) return true;
    if (d->usable) {
        // The store works past Qt on the SQLite handle, so its failure arrives as an SQLite code
        // and a system error number instead of a QSqlError.
        const SheetStore::Failure failure = d->store.lastFailure();
        d->failedProblem = problemOfCode(failure.code, failure.systemErrno);
    }
    return d->fail(QStringLiteral("Kağıt okuma.mdb sonuç veritabanına kaydedilemedi!"), detail);
}

void ResultsDb::setSheetHook(SheetHook hook) {
    d->sheetHook = std::move(hook);
}

// An unusable database also answers false, so ask usable() first where that difference matters.
bool ResultsDb::keyExists(const QString& key) {
    return d->usable && d->store.keyExists(key);
}

// Look-ups from here on may share a transaction with the storing of the sheet. It has to be ended
// before anything slow, such as a question to the operator.
void ResultsDb::beginSheetCheck() {
    d->store.keepLookUpsOpen(d->usable);
}

// Called from several places for one sheet, so it may come when nothing is held open.
void ResultsDb::endSheetCheck() {
    d->store.keepLookUpsOpen(false);
}

// A failed count gives 0, the same as an empty table.
qint64 ResultsDb::recordCount() {
    if (!d->usable) return 0;
    QSqlQuery q(d->db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM \"okuma\"")) || !q.next()) return 0;
    return q.value(0).toLongLong();
}

// Positions count from 0 in rowid order, the order of the grid, so position 2 deletes the third
// row. Past the end the inner query finds nothing, no row matches, and the result is false without
// a new error text.
bool ResultsDb::deleteRecordAt(qint64 position) {
    if (!d->usable || position < 0) return false;
    QSqlQuery q(d->db());
    q.prepare(
        QStringLiteral("DELETE FROM \"okuma\" WHERE rowid = (SELECT rowid FROM \"okuma\" "
                       "ORDER BY rowid LIMIT 1 OFFSET ?)"));
    q.addBindValue(position);
    if (!q.exec()) return d->fail(QStringLiteral("Kayıt silinemedi!"), q.lastError().text());
    return q.numRowsAffected() == 1;
}

// Rebuild inserts the names in window order, so rowid order puts the name of window i at entry i -
// 1.
QStringList ResultsDb::fieldNames() {
    QStringList names;
    if (!d->usable) return names;
    QSqlQuery q(d->db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT \"Alanlar\" FROM \"AlanAdi\" ORDER BY rowid"))) return names;
    while (q.next()) names << q.value(0).toString();
    return names;
}

// Both entries are written in one transaction, so the append answer of one batch is not paired
// with the data file of another.
bool ResultsDb::setBatchInfo(const BatchInfo& info) {
    if (!d->usable) return false;
    QSqlDatabase db = d->db();
    if (!db.transaction()) return false;
    if (d->setMeta(kDataFile, info.dataFile) &&
        d->setMeta(kAppendAnswer, QString::number(info.appendAnswer)) && db.commit())
        return true;
    db.rollback();
    return false;
}

std::optional<BatchInfo> ResultsDb::batchInfo() {
    if (!d->usable) return std::nullopt;
    const std::optional<QString> file = d->meta(kDataFile);
    // Without a data file entry there is no batch to speak of, while a missing append answer reads
    // as 0, the value for a new data file.
    if (!file) return std::nullopt;
    return BatchInfo{*file, d->meta(kAppendAnswer).value_or(QString()).toInt()};
}

void ResultsDb::setExportChunkRows(int rows) {
    // Zero and negative values become 1, so a chunk has at least one row.
    d->chunkRows = std::max(1, rows);
}

// Position 3 of 20 gives "Sayac: 3 / 20"; the position is shown as given, with nothing added.
QString recordCounterText(qint64 position, qint64 count) {
    return QStringLiteral("Sayac: ") + QString::number(position) + QStringLiteral(" / ") +
           QString::number(count);
}

}  // namespace varnel
