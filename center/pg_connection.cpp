/*
 * Runs libpq's asynchronous calls as if they were blocking ones, with a deadline and a cancel
 * descriptor on each wait. A statement is sent, flush() pushes it out, and its results are
 * collected until libpq reports no more; await() does this for whole results and execEach() row by
 * row. Waits go through waitSocket(), and a timeout, a cancel or a broken socket ends in fail(),
 * which closes the connection. An error reported by the server for a statement leaves the
 * connection usable and is kept in error_ and sqlState_.
 */
#include "center/pg_connection.h"

#include <QStringList>

#include "text/platform.h"

namespace varnel::center {

bool PgResult::ok() const {
    if (!r_) return false;
    const ExecStatusType s = PQresultStatus(r_.get());
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// A place beyond the last row or column gives an empty string, and so does SQL NULL; isNull()
// tells NULL from empty text.
QString PgResult::text(int row, int column) const {
    if (!r_ || row >= rows() || column >= PQnfields(r_.get())) return {};
    return QString::fromUtf8(PQgetvalue(r_.get(), row, column), PQgetlength(r_.get(), row, column));
}

QByteArray PgResult::bytes(int row, int column) const {
    if (!r_ || row >= rows() || column >= PQnfields(r_.get())) return {};
    size_t length = 0;
    // Results are requested in text format, so a bytea arrives escaped. libpq allocates the
    // decoded buffer, which must be released with PQfreemem after the copy.
    unsigned char* raw = PQunescapeBytea(
        reinterpret_cast<const unsigned char*>(PQgetvalue(r_.get(), row, column)), &length);
    if (!raw) return {};
    QByteArray out(reinterpret_cast<const char*>(raw), static_cast<qsizetype>(length));
    PQfreemem(raw);
    return out;
}

bool PgResult::isNull(int row, int column) const {
    return !r_ || PQgetisnull(r_.get(), row, column) != 0;
}

QString PgResult::sqlState() const {
    if (!r_) return {};
    const char* state = PQresultErrorField(r_.get(), PG_DIAG_SQLSTATE);
    return state ? QString::fromLatin1(state) : QString();
}

QString PgResult::error() const {
    if (!r_) return {};
    return QString::fromUtf8(PQresultErrorMessage(r_.get())).trimmed();
}

PgConnection::~PgConnection() {
    close();
}

void PgConnection::close() {
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
}

bool PgConnection::connected() const {
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

void PgConnection::fail(const QString& why) {
    // The SQLSTATE is cleared because this failure is not a refusal of a statement, and an old
    // code would mislead the caller.
    error_ = why;
    sqlState_.clear();
    close();
}

QString PgConnection::user() const {
    return conn_ ? QString::fromUtf8(PQuser(conn_)) : QString();
}

PgConnection::Wait PgConnection::waitSocket(bool forWrite, Clock::time_point deadline,
                                            int cancelFd) {
    // Asked for on every call, since libpq may switch to another socket while it is connecting.
    const int socket = PQsocket(conn_);
    if (socket < 0) return Wait::Failed;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return Wait::Timeout;
        // Waits in slices of at most a second and works out the remaining time after each quiet
        // one: 2500 ms left becomes about 1000, 1000 and 500.
        switch (waitForSocket(socket, forWrite, cancelFd,
                              static_cast<int>(std::min<long long>(left.count(), 1000)))) {
            case SocketWait::Failed:
                return Wait::Failed;
            case SocketWait::Woken:
                return Wait::Cancelled;
            case SocketWait::Ready:
                return Wait::Ready;
            case SocketWait::Quiet:
                break;
        }
    }
}

namespace {
QString waitText(PgConnection::Wait wait) {
    switch (wait) {
        case PgConnection::Wait::Timeout:
            return QStringLiteral("sunucu zamanında yanıt vermedi");
        case PgConnection::Wait::Cancelled:
            return QStringLiteral("durduruldu");
        default:
            return QStringLiteral("bağlantı kesildi");
    }
}
}  // namespace

bool PgConnection::connect(const QString& conninfo, Clock::time_point deadline, int cancelFd) {
    close();
    error_.clear();
    const QByteArray info = conninfo.toUtf8();
    // The connection string comes first and is expanded; the encoding after it always holds.
    const char* keys[] = {"dbname", "client_encoding", "fallback_application_name", nullptr};
    const char* values[] = {info.constData(), "UTF8", "varnel", nullptr};
    conn_ = PQconnectStartParams(keys, values, 1);
    if (!conn_ || PQstatus(conn_) == CONNECTION_BAD) {
        fail(conn_ ? QString::fromUtf8(PQerrorMessage(conn_)).trimmed()
                   : QStringLiteral("bellek yetmedi"));
        return false;
    }
    // libpq requires the first wait to be for writing, as if PQconnectPoll had just asked for it;
    // after that each poll says which direction to wait for.
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    while (polling != PGRES_POLLING_OK) {
        if (polling == PGRES_POLLING_FAILED) {
            fail(QString::fromUtf8(PQerrorMessage(conn_)).trimmed());
            return false;
        }
        const Wait w = waitSocket(polling == PGRES_POLLING_WRITING, deadline, cancelFd);
        if (w != Wait::Ready) {
            fail(waitText(w));
            return false;
        }
        polling = PQconnectPoll(conn_);
    }
    // The server's notices ("already exists, skipping") are no one's business on stderr.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    // From here on a send may leave data in libpq's buffer, which is why flush() must follow every
    // send.
    if (PQsetnonblocking(conn_, 1) != 0) {
        fail(QString::fromUtf8(PQerrorMessage(conn_)).trimmed());
        return false;
    }
    return true;
}

namespace {

// Holds pointers into the caller's parameters, not copies, so `params` must outlive it up to the
// send call. Text values rely on QByteArray's closing zero byte, because libpq uses the lengths
// only for binary ones.
struct BoundParams {
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    explicit BoundParams(const std::vector<PgParam>& params) {
        for (const PgParam& p : params) {
            values.push_back(p.null ? nullptr : p.value.constData());
            lengths.push_back(static_cast<int>(p.value.size()));
            formats.push_back(p.binary ? 1 : 0);
        }
    }
};

}  // namespace

std::optional<PgResult> PgConnection::exec(const QByteArray& sql,
                                           const std::vector<PgParam>& params,
                                           Clock::time_point deadline, int cancelFd) {
    if (!connected()) return notConnected();
    const BoundParams b(params);
    // The null type list lets the server infer each parameter's type, and the final 0 asks for
    // results as text.
    if (!PQsendQueryParams(conn_, sql.constData(), static_cast<int>(params.size()), nullptr,
                           b.values.data(), b.lengths.data(), b.formats.data(), 0))
        return sendFailed();
    return await(deadline, cancelFd);
}

bool PgConnection::prepare(const QByteArray& name, const QByteArray& sql, int paramCount,
                           Clock::time_point deadline, int cancelFd) {
    // The empty optional turns into false here, so the error handling is shared with exec().
    if (!connected()) return notConnected().has_value();
    if (!PQsendPrepare(conn_, name.constData(), sql.constData(), paramCount, nullptr))
        return sendFailed().has_value();
    const std::optional<PgResult> r = await(deadline, cancelFd);
    return r && r->ok();
}

std::optional<PgResult> PgConnection::execPrepared(const QByteArray& name,
                                                   const std::vector<PgParam>& params,
                                                   Clock::time_point deadline, int cancelFd) {
    if (!connected()) return notConnected();
    const BoundParams b(params);
    if (!PQsendQueryPrepared(conn_, name.constData(), static_cast<int>(params.size()),
                             b.values.data(), b.lengths.data(), b.formats.data(), 0))
        return sendFailed();
    return await(deadline, cancelFd);
}

std::optional<PgResult> PgConnection::notConnected() {
    // An earlier message is kept, so a caller that tries again after a lost connection still
    // learns why it was lost.
    if (error_.isEmpty()) error_ = QStringLiteral("bağlı değil");
    return std::nullopt;
}

std::optional<PgResult> PgConnection::sendFailed() {
    fail(QString::fromUtf8(PQerrorMessage(conn_)).trimmed());
    return std::nullopt;
}

bool PgConnection::flush(Clock::time_point deadline, int cancelFd) {
    for (;;) {
        // PQflush gives 0 when everything is sent, 1 when data remains and -1 on error. Input is
        // consumed after each wait so that libpq can take in what the server has already sent.
        const int flushed = PQflush(conn_);
        if (flushed == 0) return true;
        const Wait w = flushed < 0 ? Wait::Failed : waitSocket(true, deadline, cancelFd);
        if (w != Wait::Ready || !PQconsumeInput(conn_)) {
            fail(waitText(w == Wait::Ready ? Wait::Failed : w));
            return false;
        }
    }
}

std::optional<PgResult> PgConnection::await(Clock::time_point deadline, int cancelFd) {
    if (!flush(deadline, cancelFd)) return std::nullopt;
    // PQgetResult must be called until it returns null, or the connection will not accept the next
    // statement. Waiting while PQisBusy holds keeps that call from blocking past the deadline.
    std::optional<PgResult> first;
    for (;;) {
        while (PQisBusy(conn_)) {
            const Wait w = waitSocket(false, deadline, cancelFd);
            if (w != Wait::Ready || !PQconsumeInput(conn_)) {
                fail(waitText(w == Wait::Ready ? Wait::Failed : w));
                return std::nullopt;
            }
        }
        PGresult* r = PQgetResult(conn_);
        if (!r) break;
        PgResult result(r);
        // The first error is what went wrong; otherwise the last result holds the rows.
        if (!first || first->ok()) first = result;
    }
    // A connection lost during the statement yields no result at all, even if one was collected;
    // the server's own message is preferred when there is one.
    if (PQstatus(conn_) != CONNECTION_OK) {
        fail(first ? first->error() : QStringLiteral("bağlantı kesildi"));
        return std::nullopt;
    }
    // No result at all becomes an empty PgResult, whose ok() is false, so the caller does not take
    // it for success.
    if (!first) first = PgResult();
    error_ = first->ok() ? QString() : first->error();
    sqlState_ = first->ok() ? QString() : first->sqlState();
    return first;
}

// For statements that return rows: each row comes as PGRES_SINGLE_TUPLE and a closing
// PGRES_TUPLES_OK ends the set. Any other status, including the plain success of a command without
// rows, counts as failure. Rows handed over before an error are not taken back.
bool PgConnection::execEach(const QByteArray& sql, const std::vector<PgParam>& params,
                            std::chrono::milliseconds idle,
                            const std::function<bool(const PgResult&)>& onRow, int cancelFd) {
    sqlState_.clear();
    if (!connected()) return notConnected().has_value();
    const BoundParams b(params);
    // Single-row mode has to be chosen right after the send, before any result is fetched.
    if (!PQsendQueryParams(conn_, sql.constData(), static_cast<int>(params.size()), nullptr,
                           b.values.data(), b.lengths.data(), b.formats.data(), 0) ||
        !PQsetSingleRowMode(conn_))
        return sendFailed().has_value();
    if (!flush(Clock::now() + idle, cancelFd)) return false;
    std::optional<PgResult> failed;
    bool stopped = false;
    for (;;) {
        while (PQisBusy(conn_)) {
            // The deadline is set afresh for each wait, so with an idle limit of 5 s a query may
            // run for a minute if a row comes every 2 s.
            const Wait w = waitSocket(false, Clock::now() + idle, cancelFd);
            if (w != Wait::Ready || !PQconsumeInput(conn_)) {
                fail(waitText(w == Wait::Ready ? Wait::Failed : w));
                return false;
            }
        }
        PGresult* r = PQgetResult(conn_);
        if (!r) break;
        const PgResult result(r);
        const ExecStatusType s = PQresultStatus(r);
        if (s == PGRES_SINGLE_TUPLE) {
            if (!stopped && !failed && !onRow(result)) stopped = true;
            if (stopped) break;
        } else if (s != PGRES_TUPLES_OK && !failed) {
            failed = result;
        }
    }
    if (stopped) {
        // The rest of the rows would still have to be read: the connection goes instead.
        fail(QStringLiteral("durduruldu"));
        return false;
    }
    if (PQstatus(conn_) != CONNECTION_OK) {
        fail(failed ? failed->error() : QStringLiteral("bağlantı kesildi"));
        return false;
    }
    if (failed) {
        error_ = failed->error();
        sqlState_ = failed->sqlState();
        return false;
    }
    error_.clear();
    return true;
}

QString pgArrayText(const QStringList& items) {
    QString out = QStringLiteral("{");
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i) out += u',';
        QString item = items[i];
        // Backslashes are doubled before quotes are escaped; the other order would double the
        // backslashes just added. The item a"b becomes "a\"b", and quoting each item keeps commas,
        // braces and the word NULL literal.
        item.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        out += u'"' + item + u'"';
    }
    return out + u'}';
}

QString conninfoProblem(const QString& conninfo) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!options) {
        QString why = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("bellek yetmedi");
        PQfreemem(error);
        return QStringLiteral("bağlantı tanımı (conninfo) okunamadı: ") + why;
    }
    bool password = false;
    // PQconninfoParse fills in only what the string itself names, so a password from the
    // environment or a password file does not count here. An empty `password=` does, since its
    // value is then not null.
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (qstrcmp(o->keyword, "password") == 0 && o->val) password = true;
    PQconninfoFree(options);
    if (password)
        return QStringLiteral(
            "bağlantı tanımı (conninfo) bir parola (password=) içeriyor. Parola bu dosyada "
            "durmaz: libpq'nun parola dosyasını (PGPASSFILE ya da ~/.pgpass) ya da sunucunun "
            "peer veya sertifika girişini kullanınız.");
    return {};
}

}  // namespace varnel::center
