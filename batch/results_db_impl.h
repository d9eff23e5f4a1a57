#pragma once
// What the parts of ResultsDb share: the connection, the layout of the tables and the few
// statements every sheet runs.

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <optional>
#include <vector>

#include "batch/results_db.h"
#include "batch/sheet_notes.h"
#include "batch/sheet_store.h"
#include "text/platform.h"

namespace varnel {

// Windows 1..254 live in "okuma", the rest in "okumaa".
inline constexpr int kMainFieldLimit = 254;

inline QString fieldName(int window) {
    return QStringLiteral("Alan") + QString::number(window);
}
inline QString quoted(const QString& name) {
    return u'"' + name + u'"';
}

// Where an export stands: the data file holds exactly `size` safe bytes, and the lines of the
// rows of "okuma" up to rowid `lastRow` are among them, so those rows count as gone.
struct ExportMark {
    QString path;
    qint64 size = 0;
    qint64 lastRow = 0;
};

// "Bilgi": the batch the notes of the trays belong to (SheetNotes), a new one at every rebuild;
// a warning about the trays the operator has not yet seen; and, from databases an earlier
// version left, the rowid of the last sheet known to be in a tray.
inline const QString kBatchId = QStringLiteral("batchId");
inline const QString kTrayWarning = QStringLiteral("trayWarning");
inline const QString kTrayRow = QStringLiteral("trayRow");

struct ResultsDb::Impl {
    QString connection;
    QString path;
    bool usable = false;
    DbProblem problem = DbProblem::None;
    DbProblem failedProblem = DbProblem::None;
    QString error;

    std::vector<int> mainSizes;      // "Alan1".. in "okuma"
    std::vector<int> overflowSizes;  // "Alan255".. in "okumaa"
    int key = 0;
    int chunkRows = 10000;

    // On the Qt connection's own SQLite handle, so the grid and every query see the same
    // connection. Its statements must be finalized (forgetStatements) before that connection
    // closes, or SQLite refuses to close it.
    SheetStore store;
    SheetHook sheetHook;

    SheetNotes notes;
    SheetNote note;
    QString notePath;  // SheetNotes::pathFor(path)
    // The database file and its log as the connection opened them, where the platform tells.
    QString resolvedPath;
    std::optional<FileIdentity> fileId;
    std::optional<FileIdentity> logId;
    std::optional<FileIdentity> memoryId;  // "-shm"
    // The names checked before every sheet, encoded once: the database's and its log's.
    QByteArray fileName;
    QByteArray logName;
    // The log was deleted under the connection: every commit since is copied into the
    // database file at once, which alone is found under the name.
    bool logLost = false;

    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }
    // The connection's SQLite handle; null when it is not open.
    sqlite3* handle() const;
    bool exec(const QString& sql);
    bool fail(const QString& message, const QString& detail);
    // fail() for a failed SQLite call, keeping its cause in `failedProblem`.
    bool failOn(const QString& message, const QSqlError& error);
    void forgetStatements();
    bool prepareStatements();
    bool loadLayout();

    std::optional<QString> meta(const QString& key);
    bool setMeta(const QString& key, const QString& value);
    bool removeMeta(const QString& key);
    std::optional<ExportMark> exportMark();
    bool setExportMark(const ExportMark& mark);
    bool clearExportMark();
    // Deletes the rows an export has already written (and their overflow rows), unless the
    // mark does not fit its file (markRefusal).
    bool settleExportedRows();
    // Why the mark may not be acted on, for the operator; empty when it may. A mark that names
    // another file than the batch's, or a file shorter than its safe size (cut or replaced
    // since), says nothing sure about which lines the file holds: the file is not cut and the
    // rows stay.
    QString markRefusal(const ExportMark& mark);
    // The data file the rows belong to, as a full path; empty when no batch recorded one.
    QString batchFilePath();
    void writeNote(bool synced = false);
    void rememberFiles();
    // True when the database file, its log and its shared memory under their names are the
    // ones the connection holds (where the platform can tell; else false).
    bool filesInPlace() const;
    // After a commit: with the log lost, the database file is brought up to date.
    void keepFileCurrent();
    bool setBatchFile(const QString& path);
    bool clearBatchInfo();
};

// Cuts the data file of an interrupted export back to the end of its safe lines.
bool cutBackDataFile(const ExportMark& mark);
// True when the mark's file still holds at least its safe size (a missing file holds 0).
bool markFileIsWhole(const ExportMark& mark);

}  // namespace varnel
