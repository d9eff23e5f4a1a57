#pragma once
// Stores the accepted sheets of a batch through SQLite's own interface: the insert statements
// are prepared once for the batch's tables, a sheet's texts are bound in place, and each sheet
// is one transaction, on disk when store() returns (the connection's write-ahead log and full
// sync decide that).

#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace varnel {

class SheetStore;

// What a hook sees of the sheet's open transaction: the connection, and statements prepared
// once and kept as long as the store keeps its own, so that they are finalized with them
// before the connection closes.
class SheetTransaction {
  public:
    explicit SheetTransaction(SheetStore& store) : store_(store) {}
    sqlite3* db() const;
    // Null with the connection's error when `sql` cannot be prepared.
    sqlite3_stmt* statement(const char* sql);

  private:
    SheetStore& store_;
};

// Runs inside a sheet's transaction after its rows went in and before the commit, on the same
// connection; false rolls the whole sheet back.
using SheetHook =
    std::function<bool(SheetTransaction& sheet, const QStringList& texts, qint64 sira)>;

class SheetStore {
  public:
    SheetStore() = default;
    ~SheetStore();
    SheetStore(const SheetStore&) = delete;
    SheetStore& operator=(const SheetStore&) = delete;

    enum class Prepared { Ready, NoConnection, NoMainTable, NoOverflowTable };
    // Prepares the inserts into "okuma" (`mainCount` window fields) and, when `overflowCount`
    // is above 0, into "okumaa" (windows from `overflowFirst` on). Anything but Ready leaves
    // the store unprepared, with SQLite's reason in `detail`: a table missing or without
    // those fields.
    Prepared prepare(sqlite3* db, int mainCount, int overflowFirst, int overflowCount,
                     QString* detail);
    // Prepares the look-up of keyExists on window `window`'s field of "okuma" (the index
    // "bir"); false leaves keyExists finding nothing.
    bool prepareKey(int window);
    // True when a row of "okuma" holds `key` (a null text counts as the empty one) in the key
    // field.
    bool keyExists(const QString& key);
    // On: a look-up begins a transaction and leaves it open for the next store(), which goes
    // on with it instead of beginning its own. Off ends a transaction left open so.
    void keepLookUpsOpen(bool keep);
    // Finalizes the statements; needed before the connection closes or the tables change.
    void reset();
    bool ready() const { return main_ != nullptr; }

    // texts[i - 1] is window i's text; a missing or null text is stored as an empty text.
    bool store(const QStringList& texts, qint64 sira, const SheetHook& hook, QString* detail);
    // SQLite's extended result code and the system's errno of the step that failed the last
    // store(); 0 when a hook refused without an SQLite error.
    struct Failure {
        int code = 0;
        int systemErrno = 0;
    };
    Failure lastFailure() const { return failure_; }
    // The rowid in "okuma" of the sheet the last store() committed.
    qint64 lastRow() const { return lastRow_; }

  private:
    friend class SheetTransaction;
    bool insert(sqlite3_stmt* statement, const QStringList& texts, qsizetype first, int count,
                double sira);
    bool run(sqlite3_stmt* statement);
    // The sheet's rows; `row` is the rowid of its row of "okuma".
    bool insertRows(const QStringList& texts, double sira, qint64& row);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* main_ = nullptr;
    sqlite3_stmt* overflow_ = nullptr;
    sqlite3_stmt* findKey_ = nullptr;
    std::map<std::string, sqlite3_stmt*> hookStatements_;
    bool keepLookUps_ = false;
    bool lookUpOpen_ = false;  // a look-up began the transaction now open
    int mainCount_ = 0;
    int overflowFirst_ = 0;
    int overflowCount_ = 0;
    Failure failure_;
    qint64 lastRow_ = 0;

    // The UTF-8 texts of the row being bound, one after another, and where each one starts.
    QStringEncoder utf8_{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    std::string buffer_;
    std::vector<std::size_t> starts_;
};

}  // namespace varnel
