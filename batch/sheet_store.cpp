#include "batch/sheet_store.h"

#include <sqlite3.h>

#include <algorithm>

namespace varnel {

namespace {

// For "okuma", 1 and 2 this gives INSERT INTO "okuma" ("Alan1","Alan2","Sira") VALUES (?,?,?).
// "Sira" comes last, so insert() binds it as parameter count + 1.
QByteArray insertInto(const char* table, int first, int count) {
    QByteArray fields;
    QByteArray marks;
    for (int i = 0; i < count; ++i) {
        fields += "\"Alan" + QByteArray::number(first + i) + "\",";
        marks += "?,";
    }
    return QByteArray("INSERT INTO \"") + table + "\" (" + fields + "\"Sira\") VALUES (" + marks +
           "?)";
}

sqlite3_stmt* prepared(sqlite3* db, const QByteArray& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db, sql.constData(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

QString errorOf(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
}

}  // namespace

SheetStore::~SheetStore() {
    reset();
}

sqlite3* SheetTransaction::db() const {
    return store_.db_;
}

sqlite3_stmt* SheetTransaction::statement(const char* sql) {
    // Statements are cached by their SQL text. A failed one stays null in the map, so the next
    // call tries again. The hook must not finalize what it gets.
    sqlite3_stmt*& s = store_.hookStatements_[sql];
    if (!s) s = prepared(store_.db_, sql);
    return s;
}

void SheetStore::reset() {
    keepLookUpsOpen(false);
    for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &main_, &overflow_, &findKey_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    for (auto& [sql, s] : hookStatements_) sqlite3_finalize(s);
    hookStatements_.clear();
    keepLookUps_ = lookUpOpen_ = false;
    db_ = nullptr;
    mainCount_ = overflowFirst_ = overflowCount_ = 0;
}

SheetStore::Prepared SheetStore::prepare(sqlite3* db, int mainCount, int overflowFirst,
                                         int overflowCount, QString* detail) {
    reset();
    if (!db) return Prepared::NoConnection;
    db_ = db;
    const auto failed = [&](Prepared what) {
        // The message is copied before reset() makes further calls on the connection.
        if (detail) *detail = errorOf(db);
        reset();
        return what;
    };
    begin_ = prepared(db, "BEGIN");
    commit_ = prepared(db, "COMMIT");
    rollback_ = prepared(db, "ROLLBACK");
    if (!begin_ || !commit_ || !rollback_) return failed(Prepared::NoConnection);
    main_ = prepared(db, insertInto("okuma", 1, mainCount));
    if (!main_) return failed(Prepared::NoMainTable);
    // Without overflow windows overflow_ stays null, which store() takes as no second row to
    // write.
    if (overflowCount > 0) {
        overflow_ = prepared(db, insertInto("okumaa", overflowFirst, overflowCount));
        if (!overflow_) return failed(Prepared::NoOverflowTable);
    }
    mainCount_ = mainCount;
    overflowFirst_ = overflowFirst;
    overflowCount_ = overflowCount;
    return Prepared::Ready;
}

bool SheetStore::prepareKey(int window) {
    sqlite3_finalize(findKey_);
    findKey_ = nullptr;
    if (!db_ || window < 1) return false;
    findKey_ = prepared(db_, "SELECT 1 FROM \"okuma\" WHERE \"Alan" + QByteArray::number(window) +
                                 "\" = ? LIMIT 1");
    return findKey_ != nullptr;
}

void SheetStore::keepLookUpsOpen(bool keep) {
    keepLookUps_ = keep && db_;
    if (keep || !lookUpOpen_) return;
    lookUpOpen_ = false;
    // It has only read, unless something else wrote on the connection meanwhile: that stays.
    if (!sqlite3_get_autocommit(db_)) run(commit_);
}

bool SheetStore::keyExists(const QString& key) {
    if (!findKey_) return false;
    if (keepLookUps_ && !lookUpOpen_ && sqlite3_get_autocommit(db_)) lookUpOpen_ = run(begin_);
    const QByteArray text = key.toUtf8();
    // A non-null pointer also for an empty key: a null one would look for NULL.
    sqlite3_bind_text(findKey_, 1, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
    const bool found = sqlite3_step(findKey_) == SQLITE_ROW;
    sqlite3_reset(findKey_);
    sqlite3_clear_bindings(findKey_);
    return found;
}

bool SheetStore::run(sqlite3_stmt* statement) {
    // The result is kept before the reset makes the statement usable again. Only SQLITE_DONE
    // counts, so this suits statements that return no rows.
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
}

bool SheetStore::insert(sqlite3_stmt* statement, const QStringList& texts, qsizetype first,
                        int count, double sira) {
    // Every text is encoded before the first one is bound: the buffer must not move under the
    // bound pointers.
    const qsizetype given = std::clamp<qsizetype>(texts.size() - first, 0, count);
    qsizetype units = 0;
    for (qsizetype i = 0; i < given; ++i) units += texts.at(first + i).size();
    buffer_.resize(static_cast<std::size_t>(utf8_.requiredSpace(units)) + 1);
    starts_.resize(static_cast<std::size_t>(count) + 1);
    char* const base = buffer_.data();
    char* out = base;
    for (int i = 0; i < count; ++i) {
        starts_[static_cast<std::size_t>(i)] = static_cast<std::size_t>(out - base);
        if (i >= given) continue;
        const QString& text = texts.at(first + i);
        // ASCII, most texts, copied as it is; anything else through the encoder.
        const char16_t* from = reinterpret_cast<const char16_t*>(text.constData());
        const qsizetype n = text.size();
        qsizetype k = 0;
        while (k < n && from[k] < 0x80) {
            out[k] = static_cast<char>(from[k]);
            ++k;
        }
        out = k == n ? out + n : utf8_.appendToBuffer(out, text);
    }
    starts_[static_cast<std::size_t>(count)] = static_cast<std::size_t>(out - base);
    for (int i = 0; i < count; ++i) {
        const std::size_t start = starts_[static_cast<std::size_t>(i)];
        // A non-null pointer, also for an empty text: a null one would store NULL.
        sqlite3_bind_text(statement, i + 1, base + start,
                          static_cast<int>(starts_[static_cast<std::size_t>(i) + 1] - start),
                          SQLITE_STATIC);
    }
    sqlite3_bind_double(statement, count + 1, sira);
    const bool ok = run(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

bool SheetStore::insertRows(const QStringList& texts, double sira, qint64& row) {
    if (!insert(main_, texts, 0, mainCount_, sira)) return false;
    row = sqlite3_last_insert_rowid(db_);
    return !overflow_ || insert(overflow_, texts, overflowFirst_ - 1, overflowCount_, sira);
}

bool SheetStore::store(const QStringList& texts, qint64 sira, const SheetHook& hook,
                       QString* detail) {
    if (!ready()) return false;
    const double number = static_cast<double>(sira);
    QString why;
    // What SQLite says of the step that failed, before the rollback replaces it.
    const auto failedStep = [&] {
        why = errorOf(db_);
        failure_ = {sqlite3_extended_errcode(db_), sqlite3_system_errno(db_)};
        return false;
    };
    qint64 row = 0;
    // A transaction that the sheet's key look-up began goes on, unless another connection
    // wrote since or holds the write lock (the center's outbox): an open reader cannot wait for
    // it, so the sheet then begins its own, which waits as usual.
    const bool goOn = lookUpOpen_ && !sqlite3_get_autocommit(db_);
    lookUpOpen_ = false;
    bool ok = goOn && insertRows(texts, number, row);
    if (goOn && !ok && (sqlite3_extended_errcode(db_) & 0xFF) == SQLITE_BUSY) {
        run(rollback_);
        ok = run(begin_) && insertRows(texts, number, row);
    } else if (!goOn) {
        ok = run(begin_) && insertRows(texts, number, row);
    }
    ok = ok || failedStep();
    SheetTransaction transaction(*this);
    if (ok && hook && !hook(transaction, texts, sira)) {
        failure_ = {};
        // A hook that refused without an SQLite error leaves no detail.
        if (const int code = sqlite3_errcode(db_);
            code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE)
            failedStep();
        ok = false;
    }
    ok = ok && (run(commit_) || failedStep());
    if (ok) {
        lastRow_ = row;
        return true;
    }
    if (detail) *detail = why;
    if (!sqlite3_get_autocommit(db_)) run(rollback_);
    return false;
}

}  // namespace varnel
