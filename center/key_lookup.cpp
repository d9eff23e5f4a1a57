#include "center/key_lookup.h"

namespace varnel::center {

namespace {
const QByteArray kStatement = QByteArrayLiteral("varnel_key_station");
}  // namespace

KeyLookup::KeyLookup(QString conninfo, std::chrono::milliseconds timeout,
                     std::chrono::milliseconds retryPause)
    : conninfo_(std::move(conninfo)), timeout_(timeout), retryPause_(retryPause) {}

KeyAnswer KeyLookup::stationOf(const QString& exam, const QString& key) {
    const auto unreachable = [this] {
        error_ = pg_.error();
        nextTry_ = Clock::now() + retryPause_;
        return KeyAnswer{};
    };
    if (!pg_.connected()) {
        if (Clock::now() < nextTry_) return KeyAnswer{};
        // Prepared once a connection: each sheet's question is then one short round trip.
        if (!pg_.connect(conninfo_, Clock::now() + timeout_) ||
            !pg_.prepare(kStatement, "SELECT public.varnel_key_station($1, $2)", 2,
                         Clock::now() + timeout_)) {
            const KeyAnswer answer = unreachable();
            pg_.close();
            return answer;
        }
    }
    const std::optional<PgResult> r = pg_.execPrepared(
        kStatement, {PgParam::text(exam), PgParam::text(key)}, Clock::now() + timeout_);
    if (!r) return unreachable();
    if (!r->ok()) {
        // The server answers but refuses (no right to the function, no table yet): the check
        // goes on locally, and the next sheet asks again after the pause.
        error_ = r->error();
        pg_.close();
        nextTry_ = Clock::now() + retryPause_;
        return KeyAnswer{};
    }
    error_.clear();
    if (r->rows() == 0 || r->isNull(0, 0)) return {KeyAnswer::Kind::NotRead, {}};
    return {KeyAnswer::Kind::ReadAt, r->text(0, 0)};
}

}  // namespace varnel::center
