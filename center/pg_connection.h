#pragma once
// A libpq connection driven without blocking: connecting and every statement wait on the
// socket with a deadline and can be cut short from another thread, so a server that stops
// answering or a cut network never holds a caller longer than it asked for.

#include <libpq-fe.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace varnel::center {

using Clock = std::chrono::steady_clock;

// One bound parameter: text, or binary bytes (bytea).
struct PgParam {
    QByteArray value;
    bool binary = false;
    bool null = false;

    static PgParam text(const QString& s) { return {s.toUtf8(), false, false}; }
    static PgParam text(const char* utf8) { return {QByteArray(utf8), false, false}; }
    static PgParam bytes(const QByteArray& b) { return {b, true, false}; }
};

class PgResult {
  public:
    PgResult() = default;
    explicit PgResult(PGresult* r) : r_(r, &PQclear) {}

    bool ok() const;  // a command or rows, no error
    int rows() const { return r_ ? PQntuples(r_.get()) : 0; }
    QString text(int row, int column) const;
    QByteArray bytes(int row, int column) const;  // a bytea column in text format, decoded
    bool isNull(int row, int column) const;
    QString sqlState() const;
    QString error() const;

  private:
    std::shared_ptr<PGresult> r_;
};

// `cancelFd` below: a file descriptor that becomes readable when waiting should stop.
class PgConnection {
  public:
    PgConnection() = default;
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    enum class Wait { Ready, Timeout, Cancelled, Failed };

    // Connects with `conninfo`; false with error() set when the server cannot be reached by
    // the deadline or refuses the login. `cancelFd` (or -1) ends the wait early.
    bool connect(const QString& conninfo, Clock::time_point deadline, int cancelFd = -1);
    bool connected() const;
    void close();

    // One statement with bound parameters, text results. On a lost connection, a deadline
    // or a cancel the connection is closed and the result is empty (error() tells why).
    std::optional<PgResult> exec(const QByteArray& sql, const std::vector<PgParam>& params,
                                 Clock::time_point deadline, int cancelFd = -1);

    // A statement prepared once under `name` for this connection (gone when it closes), and
    // run by name; as exec() otherwise.
    bool prepare(const QByteArray& name, const QByteArray& sql, int paramCount,
                 Clock::time_point deadline, int cancelFd = -1);
    std::optional<PgResult> execPrepared(const QByteArray& name, const std::vector<PgParam>& params,
                                         Clock::time_point deadline, int cancelFd = -1);

    // A query whose rows are handed to `onRow` one at a time as they come (libpq's single-row
    // mode), so that no result is held whole. `idle` bounds the wait for each next piece, not
    // the whole query. A false from `onRow` stops it (the connection is closed). True when
    // every row came; otherwise error() tells why, and sqlState() when the server refused.
    bool execEach(const QByteArray& sql, const std::vector<PgParam>& params,
                  std::chrono::milliseconds idle, const std::function<bool(const PgResult&)>& onRow,
                  int cancelFd = -1);

    QString error() const { return error_; }
    // The SQLSTATE of the last statement the server refused; empty after success or when the
    // connection was lost.
    QString sqlState() const { return sqlState_; }
    // The server's role name for this login (current_user), empty when unknown.
    QString user() const;

  private:
    Wait waitSocket(bool forWrite, Clock::time_point deadline, int cancelFd);
    std::optional<PgResult> notConnected();
    std::optional<PgResult> sendFailed();
    std::optional<PgResult> await(Clock::time_point deadline, int cancelFd);
    bool flush(Clock::time_point deadline, int cancelFd);
    void fail(const QString& why);

    PGconn* conn_ = nullptr;
    QString error_;
    QString sqlState_;
};

// `{"a","b\"c"}`: the text of an array PostgreSQL reads, for a parameter of type text[] or
// jsonb[].
QString pgArrayText(const QStringList& items);

// Problems of a connection string that the program refuses: it does not parse, or it holds a
// password. Empty when it can be used.
QString conninfoProblem(const QString& conninfo);

}  // namespace varnel::center
