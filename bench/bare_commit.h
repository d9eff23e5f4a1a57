#pragma once
// The yardstick of the storing benchmarks: a bare sqlite3 insert and commit of a sheet's row,
// in a scratch database of the same tables and indexes beside the results database, with the
// same journal (write-ahead log) and sync (full).

#include <sqlite3.h>

#include <QString>
#include <QStringList>
#include <chrono>
#include <string>
#include <vector>

namespace varnel::bench {

class BareCommit {
  public:
    // `schemaFrom`: the results database whose "okuma" and "okumaa" are copied, emptied.
    BareCommit(const QString& path, const QString& schemaFrom) {
        ok_ = sqlite3_open(path.toUtf8().constData(), &db_) == SQLITE_OK &&
              exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=FULL");
        sqlite3* source = nullptr;
        sqlite3_stmt* schema = nullptr;
        ok_ = ok_ &&
              sqlite3_open_v2(schemaFrom.toUtf8().constData(), &source, SQLITE_OPEN_READONLY,
                              nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(source,
                                 "SELECT sql FROM sqlite_master WHERE tbl_name IN "
                                 "('okuma','okumaa') AND sql IS NOT NULL ORDER BY type DESC",
                                 -1, &schema, nullptr) == SQLITE_OK;
        while (ok_ && sqlite3_step(schema) == SQLITE_ROW)
            ok_ = exec(reinterpret_cast<const char*>(sqlite3_column_text(schema, 0)));
        sqlite3_finalize(schema);
        sqlite3_close(source);
        ok_ = ok_ && prepare(begin_, "BEGIN") && prepare(commit_, "COMMIT");
    }
    ~BareCommit() {
        for (sqlite3_stmt* s : {begin_, commit_, main_, overflow_}) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    BareCommit(const BareCommit&) = delete;
    BareCommit& operator=(const BareCommit&) = delete;

    // The row of one sheet: texts[i - 1] for window i, windows from 255 on in "okumaa".
    void setRow(const QStringList& texts) {
        texts_.clear();
        for (const QString& t : texts) texts_.push_back(t.toStdString());
        const int main = std::min<int>(static_cast<int>(texts_.size()), 254);
        const int overflow = static_cast<int>(texts_.size()) - main;
        ok_ = ok_ && prepare(main_, insertSql("okuma", 1, main));
        if (overflow > 0) ok_ = ok_ && prepare(overflow_, insertSql("okumaa", 255, overflow));
    }

    bool ok() const { return ok_; }

    // One insert and commit of the row; its time in seconds.
    double commit(double sira) {
        const auto start = std::chrono::steady_clock::now();
        ok_ = ok_ && step(begin_) && insert(main_, 0, sira) &&
              (!overflow_ || insert(overflow_, 254, sira)) && step(commit_);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

  private:
    bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == 0; }
    bool prepare(sqlite3_stmt*& s, const std::string& sql) {
        sqlite3_finalize(s);
        s = nullptr;
        return sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK;
    }
    static std::string insertSql(const char* table, int first, int count) {
        std::string fields, marks;
        for (int i = 0; i < count; ++i) {
            fields += "\"Alan" + std::to_string(first + i) + "\",";
            marks += "?,";
        }
        return std::string("INSERT INTO \"") + table + "\" (" + fields + "\"Sira\") VALUES (" +
               marks + "?)";
    }
    static bool step(sqlite3_stmt* s) {
        const bool done = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_reset(s);
        return done;
    }
    bool insert(sqlite3_stmt* s, int first, double sira) {
        const int count = sqlite3_bind_parameter_count(s) - 1;
        for (int i = 0; i < count; ++i) {
            const std::string& t = texts_[static_cast<std::size_t>(first + i)];
            sqlite3_bind_text(s, i + 1, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
        }
        sqlite3_bind_double(s, count + 1, sira);
        return step(s);
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* main_ = nullptr;
    sqlite3_stmt* overflow_ = nullptr;
    std::vector<std::string> texts_;
    bool ok_ = false;
};

}  // namespace varnel::bench
