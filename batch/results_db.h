#pragma once
// The results database "okuma.mdb" (SQLite): the accepted sheets of the batch until they
// are exported to the data file, and the field names of the grid.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

#include "formdef/form.h"

namespace varnel {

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
};

struct ExportResult {
    bool ok = true;    // false: the data file could not be written; no row was deleted
    qint64 lines = 0;  // lines written
    QString path;      // the data file written
    QString error;     // for the operator, when !ok
};

class ResultsDb {
  public:
    enum class OpenStatus { Opened, Created, Unusable };

    ResultsDb();
    ~ResultsDb();
    ResultsDb(const ResultsDb&) = delete;
    ResultsDb& operator=(const ResultsDb&) = delete;

    // Opens "okuma.mdb" in the program folder, creating it with its tables when missing. A
    // file that is not a database this program can use is left untouched: Unusable.
    OpenStatus open(const QString& programDir);
    bool usable() const;
    QString lastError() const;
    QSqlDatabase database() const;

    // The rebuild at batch start: drops "okuma" and "okumaa", creates them for the form
    // (Create_Result_Tables("okuma")), and rewrites "AlanAdi".
    bool rebuild(const FormDefinition& form);
    int OverflowFieldCount() const;

    // Stores one accepted sheet: texts[i - 1] is window i's text. Committed to disk before it
    // returns.
    bool addRecord(const QStringList& texts, qint64 sira);
    // True when a record of "okuma" holds `key` in the key window's field (index "bir").
    bool keyExists(const QString& key);
    qint64 recordCount();
    // Deletes the record at `position` (from 0) in record order; its overflow row stays.
    bool deleteRecordAt(qint64 position);
    QStringList fieldNames();

    bool setBatchInfo(const BatchInfo& info);
    std::optional<BatchInfo> batchInfo();

    // Writes every row to the data file, deleting each only once its line is safely on disk,
    // then empties "AlanAdi".
    ExportResult exportRows(const ExportOptions& options);

  private:
    struct Impl;
    Impl* d;
};

// "Sayac: 3 / 17"
QString recordCounterText(qint64 position, qint64 count);

}  // namespace varnel
