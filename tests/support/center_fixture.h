#pragma once
// A center for one test: its own database on the test process's server, made ready with
// `varnel-center init`, and helpers to act as a station or as the administrator.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "center/center_cli.h"
#include "center/outbox.h"
#include "center/pg_connection.h"
#include "tests/support/pg_server.h"

namespace varnel::testing {

inline PgServer& sharedPgServer() {
    static PgServer server;
    return server;
}

struct CliRun {
    int status = -1;
    QStringList out, err;
};

inline CliRun centerCli(const QStringList& arguments) {
    CliRun run;
    run.status = center::runCenterCli(
        arguments, [&](const QString& l) { run.out << l; },
        [&](const QString& l) { run.err << l; });
    return run;
}

class CenterFixture : public ::testing::Test {
  protected:
    PgServer& server = sharedPgServer();
    QString database;

    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error().toStdString();
        database = server.createDatabase();
        ASSERT_TRUE(server.ok()) << server.error().toStdString();
        const CliRun init =
            centerCli({QStringLiteral("init"), QStringLiteral("--conninfo"), admin()});
        ASSERT_EQ(init.status, 0) << init.err.join(u'\n').toStdString();
    }

    QString admin() const { return server.adminConninfo(database); }
    // Station roles are the cluster's, so each test names its own.
    QString role(const char* name) const { return database + u'_' + QString::fromUtf8(name); }
    QString as(const QString& user) const { return server.conninfo(user, database); }

    // A station role enrolled in `exams`.
    void addStation(const QString& name, const QStringList& exams = {QStringLiteral("sinav")}) {
        QStringList args = {QStringLiteral("init"), QStringLiteral("--station"), name};
        for (const QString& e : exams) args << QStringLiteral("--exam") << e;
        const CliRun r = centerCli(args << QStringLiteral("--conninfo") << admin());
        ASSERT_EQ(r.status, 0) << r.err.join(u'\n').toStdString();
    }

    // One statement on a fresh connection; the result, or nullopt with `error`.
    std::optional<center::PgResult> sql(const QString& conninfo, const QByteArray& statement,
                                        const std::vector<center::PgParam>& params = {},
                                        QString* error = nullptr) {
        center::PgConnection db;
        const auto deadline = center::Clock::now() + std::chrono::seconds(30);
        if (!db.connect(conninfo, deadline)) {
            if (error) *error = db.error();
            return std::nullopt;
        }
        std::optional<center::PgResult> r = db.exec(statement, params, deadline);
        if (error)
            *error =
                r && r->ok() ? QString() : (r ? r->sqlState() + u' ' + r->error() : db.error());
        if (r && !r->ok()) return std::nullopt;
        return r;
    }

    // SQLSTATE and message of a statement the server refuses (empty when it is taken).
    QString refusal(const QString& conninfo, const QByteArray& statement,
                    const std::vector<center::PgParam>& params = {}) {
        QString error;
        sql(conninfo, statement, params, &error);
        return error;
    }

    qint64 count(const QByteArray& where = "true") {
        const auto r = sql(admin(), "SELECT count(*) FROM varnel_sheets WHERE " + where);
        return r ? r->text(0, 0).toLongLong() : -1;
    }
};

// An okuma.mdb that holds only the outbox, as a station leaves it.
class OutboxFile {
  public:
    OutboxFile() : path_(dir_.filePath(QStringLiteral("okuma.mdb"))) {
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path_).constData(), &db_), SQLITE_OK);
        // As the results database: the sender's deletes take the write lock now and then.
        sqlite3_busy_timeout(db_, 5000);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        QString error;
        EXPECT_TRUE(center::makeOutbox(db_, error)) << error.toStdString();
        EXPECT_EQ(sqlite3_prepare_v2(db_, center::kOutboxInsert, -1, &insert_, nullptr), SQLITE_OK);
    }
    ~OutboxFile() {
        sqlite3_finalize(insert_);
        sqlite3_close(db_);
    }
    QString path() const { return path_; }
    QString dir() const { return dir_.path(); }

    static center::OutboxRow row(const QString& station, const QString& batch, qint64 sira,
                                 const QString& key = QString(),
                                 const QString& exam = QStringLiteral("sinav")) {
        center::OutboxRow r;
        r.exam = exam;
        r.station = station;
        r.batchId = batch;
        r.sira = sira;
        r.key = key.isNull() ? QStringLiteral("K") + QString::number(sira) : key;
        r.line = QByteArrayLiteral("ABC") + QByteArray::number(sira).rightJustified(5, '0');
        r.readAt = center::sheetTime();
        r.widths = {3, 5};
        return r;
    }

    // Adds rows in one transaction, as the results database adds a sheet.
    void add(const std::vector<center::OutboxRow>& rows) {
        ASSERT_EQ(sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
        QString error;
        for (const auto& r : rows)
            ASSERT_TRUE(center::insertOutboxRow(insert_, r, error)) << error.toStdString();
        ASSERT_EQ(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    }

    qint64 waiting() const { return count("Giden"); }
    qint64 count(const char* table, const char* where = "1") const {
        return scalar(QByteArrayLiteral("SELECT count(*) FROM \"") + table + "\" WHERE " + where);
    }
    qint64 scalar(const QByteArray& sql) const {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, sql.constData(), -1, &s, nullptr);
        const qint64 n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
        sqlite3_finalize(s);
        return n;
    }
    sqlite3* db() const { return db_; }

    // A copy of the file as it is now, checkpointed first so the copy holds every row.
    void copyTo(const QString& path) const {
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        EXPECT_TRUE(QFile::copy(path_, path));
    }

  private:
    QTemporaryDir dir_;
    QString path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

}  // namespace varnel::testing
