#pragma once
// The results database "okuma.mdb" (SQLite): the accepted sheets of the batch until they
// are exported to the data file, and the field names of the grid.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "batch/sheet_store.h"
#include "formdef/form.h"

class QObject;

namespace varnel {

class ResultsGridModel;

// What a batch needs to export its own rows later: kept in the database at set-up.
struct BatchInfo {
    QString dataFile;      // full name with extension
    int appendAnswer = 0;  // 6 append, anything else replace
};

struct ExportOptions {
    QString dataFile;
    QString DataExtension;
    int AppendAnswer = 0;
    bool separatorOn = false;
    QString separator;
    // dataFile is the name a batch recorded, extension and all: used as it is.
    bool recordedName = false;
    // Another file than the one the rows' batch wrote to, chosen by the operator: an export
    // mark that does not fit its file is dropped without touching that file.
    bool elsewhere = false;
};

// Sheets that were stored but are not known to have reached an output tray (the program
// ended between the two): how many, and the last one by its key window text, or by its
// number when the form has no key window. And a sheet the reader put out as it read it that
// was never stored.
struct UntrayedSheets {
    qint64 count = 0;
    bool hasKey = false;
    QString key;
    qint64 number = 0;
    // The last of them was being put in its tray when the program ended, or the notes of the
    // trays are lost: it may be in the reader or in the tray. Otherwise it never left the
    // reader for a tray.
    bool uncertain = false;
    // The number the sheet put out but never stored would have had; 0 when there is none.
    qint64 unstored = 0;
    bool any() const { return count > 0 || unstored > 0; }
};

struct ExportResult {
    bool ok = true;    // false: the data file could not be written; every row whose
                       // line is not safely in it is still in the tables
    qint64 lines = 0;  // lines written and synced
    QString path;      // the data file written
    QString error;     // for the operator, when !ok
};

// Why "okuma.mdb" cannot be used.
enum class DbProblem {
    None,
    PathTooLong,   // SQLite cannot open so long a path
    NoPermission,  // the file or its folder may not be read or written, or the disk is read-only
    DiskFull,
    Busy,       // another program holds a lock on it
    NotOurs,    // a file of another program: an Access file, another program's SQLite database
    Damaged,    // an SQLite file failing its check, or a file that cannot be recognised
    DiskError,  // reading or writing failed otherwise
    Replaced,   // the file or its log under its name is no longer the one the program holds
};

class ResultsDb {
  public:
    enum class OpenStatus { Opened, Created, Unusable };

    ResultsDb();
    ~ResultsDb();
    ResultsDb(const ResultsDb&) = delete;
    ResultsDb& operator=(const ResultsDb&) = delete;

    // Opens "okuma.mdb" in the program folder, creating it with its tables when missing. An
    // existing file is looked at read-only first, and one that is not a database of this
    // program, or is damaged, is left untouched: Unusable, problem() says why and lastError()
    // holds the message for the operator. The layout of the tables (field sizes,
    // key window) is read back from the file, so rows left by an earlier run can be exported
    // without the form.
    OpenStatus open(const QString& programDir);
    bool usable() const;
    DbProblem problem() const;
    // The cause of the last write that failed (addRecord, the export, the rebuild's steps).
    DbProblem lastFailure() const;
    QString lastError() const;
    QSqlDatabase database() const;

    // The rebuild at batch start: drops "okuma" and "okumaa", creates them for the form
    // (Create_Result_Tables("okuma")), and rewrites "AlanAdi". A grid model on "okuma" must be
    // cleared first: SQLite refuses to drop a table that a pending query still reads.
    // FieldSizes, when given, are the windows' field sizes in place of the form's FieldSize
    // (the reader's own reading of the form, FormPlan).
    bool rebuild(const FormDefinition& form, const QStringList& FieldSizes = {});
    int OverflowFieldCount() const;
    // Number of window fields of "okuma" and "okumaa" together, and their sizes in window
    // order (the grid's column widths are FieldSize x 170 twips).
    int windowFieldCount() const;
    std::vector<int> fieldSizes() const;
    // The window the index "bir" is on, 0 when there is none.
    int keyWindow() const;

    // A model of "okuma" for the grid, in record order, owned by `parent`. Null when the
    // database is unusable.
    ResultsGridModel* createGridModel(QObject* parent) const;

    // Stores one accepted sheet: texts[i - 1] is window i's text. Committed to disk before it
    // returns, in one transaction with whatever the sheet hook adds.
    bool addRecord(const QStringList& texts, qint64 sira);
    // Runs inside every sheet's transaction, after its rows and before the commit (see
    // SheetHook); an empty hook clears it.
    void setSheetHook(SheetHook hook);
    // True when a record of "okuma" holds `key` in the key window's field (index "bir").
    bool keyExists(const QString& key);
    // Between these two, while a sheet is checked, its key look-ups begin the transaction
    // that its addRecord then goes on with: a sheet costs one read transaction less. The end
    // closes a transaction still open; it must come before anything else can use the
    // connection (a question to the operator, the center, an error sheet's output).
    void beginSheetCheck();
    void endSheetCheck();
    qint64 recordCount();
    // Deletes the record at `position` (from 0) in record order; its overflow row stays.
    bool deleteRecordAt(qint64 position);
    QStringList fieldNames();

    // The steps of a sheet at the trays, noted outside the database without a sync (see
    // SheetNotes): the last stored sheet is about to be put in its tray, and is there. A
    // killed program keeps the notes; a power cut may lose them, and then the sheet counts as
    // one whose tray is not known.
    void sheetToTray();
    bool sheetInTray();
    // For a reader that puts a sheet out as it reads it: the sheet that would be stored as
    // `number` is being read, and the program has decided on it (stored or not).
    void sheetFed(qint64 number);
    void sheetDecided();
    // Looked at before the rows are exported; none when no batch since a rebuild said so.
    UntrayedSheets untrayedSheets();
    // A warning about the sheets at the trays, kept in "Bilgi" until the operator has seen it
    // (dropHeldWarning), so that a start ended while it is shown shows it again. The notes it
    // came from count as told from then on.
    bool holdWarning(const UntrayedSheets& untrayed);
    std::optional<UntrayedSheets> heldWarning();
    void dropHeldWarning();

    // What the operator is told when "okuma.mdb" or its write-ahead log under their names are
    // no longer the files this connection holds (deleted, moved away or replaced); empty while
    // they are. When only the log is gone, what it held is first written into the database
    // file, which still holds every sheet under its name.
    QString replacedFiles();

    // Kept until an export has written every row; empty when no batch waits for its export.
    bool setBatchInfo(const BatchInfo& info);
    std::optional<BatchInfo> batchInfo();

    // Writes every row to the data file in record order, then empties the tables and
    // "AlanAdi". Lines are synced to disk in blocks; only then do their rows count as gone
    // (the database notes how far the file is safe). An export cut short (a crash, a full
    // disk) is taken up by the next export to the same file: the file is cut back to its last
    // safe end and the remaining rows follow, so no line is lost or repeated. A rebuild ends
    // such an export instead, leaving the file at its safe end.
    ExportResult exportRows(const ExportOptions& options);
    // Rows written between two syncs of the data file (at least; the last sync takes the rest).
    void setExportChunkRows(int rows);

  private:
    struct Impl;
    Impl* d;
};

// "Sayac: 3 / 17"
QString recordCounterText(qint64 position, qint64 count);

}  // namespace varnel
