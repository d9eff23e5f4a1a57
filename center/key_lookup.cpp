#include "center/key_lookup.h"

namespace varnel::center {

namespace {
const QByteArray kStatement = QByteArrayLiteral("varnel_key_station");
}  // namespace

KeyLookup::KeyLookup(QString conninfo, std::chrono::milliseconds timeout,
                     std::chrono::milliseconds retryPause)
    : conninfo_(std::move(conninfo)), timeout_(timeout), retryPause_(retryPause) {}

KeyLookup::~KeyLookup() {
    if (ahead_.valid()) {
        signalWakePipe(cancel_);
        ahead_.wait();
    }
    closeWakePipe(cancel_);
}

std::unique_ptr<PgConnection> KeyLookup::connect(int cancelFd) const {
    auto pg = std::make_unique<PgConnection>();
    // Prepared once a connection: each sheet's question is then one short round trip.
    if (pg->connect(conninfo_, Clock::now() + timeout_, cancelFd) &&
        !pg->prepare(kStatement, "SELECT public.varnel_key_station($1, $2)", 2,
                     Clock::now() + timeout_, cancelFd))
        pg->close();
    return pg;
}

void KeyLookup::connectAhead() {
    if (ahead_.valid() || pg_->connected()) return;
    if (cancel_.read < 0) cancel_ = openWakePipe();
    const int cancelFd = static_cast<int>(cancel_.read);
    ahead_ = std::async(std::launch::async, [this, cancelFd] { return connect(cancelFd); });
}

KeyAnswer KeyLookup::stationOf(const QString& exam, const QString& key) {
    const auto unreachable = [this] {
        error_ = pg_->error();
        nextTry_ = Clock::now() + retryPause_;
        return KeyAnswer{};
    };
    // A connection made ahead is taken when it is ready: its own deadline bounds the wait.
    if (ahead_.valid()) {
        pg_ = ahead_.get();
        if (!pg_->connected()) return unreachable();
    }
    if (!pg_->connected()) {
        if (Clock::now() < nextTry_) return KeyAnswer{};
        pg_ = connect(-1);
        if (!pg_->connected()) return unreachable();
    }
    const std::optional<PgResult> r = pg_->execPrepared(
        kStatement, {PgParam::text(exam), PgParam::text(key)}, Clock::now() + timeout_);
    if (!r) return unreachable();
    if (!r->ok()) {
        // The server answers but refuses (no right to the function, no table yet): the check
        // goes on locally, and the next sheet asks again after the pause.
        error_ = r->error();
        pg_->close();
        nextTry_ = Clock::now() + retryPause_;
        return KeyAnswer{};
    }
    error_.clear();
    if (r->rows() == 0 || r->isNull(0, 0)) return {KeyAnswer::Kind::NotRead, {}};
    return {KeyAnswer::Kind::ReadAt, r->text(0, 0)};
}

}  // namespace varnel::center
