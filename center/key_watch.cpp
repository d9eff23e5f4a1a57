#include "center/key_watch.h"

#include <vector>

namespace varnel::center {

namespace {

// The marks vouch for a key only a short while after the center's last answer: a link that
// went silent may have lost notifications since.
constexpr auto kPing = std::chrono::milliseconds(100);
constexpr auto kTrust = std::chrono::milliseconds(300);
constexpr auto kTimeout = std::chrono::seconds(2);
constexpr auto kLoadTimeout = std::chrono::seconds(30);
constexpr auto kRetry = std::chrono::seconds(2);
// An older center without the marks, or a role without the right to them.
constexpr auto kRefusedRetry = std::chrono::seconds(30);
// Pinging goes on this long after the cycle's last question.
constexpr auto kAskedLately = std::chrono::seconds(5);

Clock::rep ticksNow() {
    return Clock::now().time_since_epoch().count();
}

}  // namespace

KeyWatch::KeyWatch(QString conninfo) : conninfo_(std::move(conninfo)) {}

KeyWatch::~KeyWatch() {
    stop();
}

void KeyWatch::start() {
    if (thread_.joinable()) return;
    cancel_ = openWakePipe();
    nudge_ = openWakePipe();
    thread_ = std::thread([this] { run(); });
}

void KeyWatch::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    signalWakePipe(cancel_);
    signalWakePipe(nudge_);
    if (thread_.joinable()) thread_.join();
    closeWakePipe(cancel_);
    closeWakePipe(nudge_);
}

bool KeyWatch::want(const QString& exam, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (wanted_ != exam) {
        wanted_ = exam;
        changed_.notify_all();
        signalWakePipe(nudge_);
    }
    return changed_.wait_for(lock, limit, [&] { return stopping_ || loaded_ == exam; }) &&
           loaded_ == exam;
}

bool KeyWatch::certainlyUnread(const QString& exam, const QString& key) {
    const Clock::rep now = ticksNow();
    askedAt_.store(now);
    // A reload clears the marks after it has counted a new generation: a mark read while the
    // generation stayed the same belongs to marks that were whole.
    const quint64 generation = generation_.load();
    {
        std::lock_guard lock(mutex_);
        if (wanted_ != exam) {
            wanted_ = exam;
            changed_.notify_all();
            signalWakePipe(nudge_);
            return false;
        }
        if (loaded_ != exam) return false;
    }
    if (now >= trustedUntil_.load()) return false;
    const bool marked = marks_.mayHold(keyMark(exam, key));
    return !marked && generation_.load() == generation;
}

bool KeyWatch::vouchesFor(const QString& exam) const {
    std::lock_guard lock(mutex_);
    return loaded_ == exam && ticksNow() < trustedUntil_.load();
}

void KeyWatch::pause(std::chrono::milliseconds d) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, d, [this] { return stopping_; });
}

void KeyWatch::setLoaded(const QString& exam) {
    {
        std::lock_guard lock(mutex_);
        loaded_ = exam;
    }
    changed_.notify_all();
}

void KeyWatch::run() {
    PgConnection pg;
    QString loaded;
    const int cancel = static_cast<int>(cancel_.read);
    std::vector<QByteArray> payloads;
    const auto hear = [&] {
        payloads.clear();
        pg.takeNotifications(payloads);
        for (const QByteArray& p : payloads)
            if (const std::optional<quint32> mark = parseMark(p)) marks_.add(*mark);
    };
    const auto answered = [&] {
        trustedUntil_.store((Clock::now() + kTrust).time_since_epoch().count());
    };
    const auto askedLately = [&] {
        return ticksNow() - askedAt_.load() <
               std::chrono::duration_cast<Clock::duration>(kAskedLately).count();
    };
    const auto distrust = [&] {
        ++generation_;
        trustedUntil_.store(0);
        setLoaded({});
        loaded.clear();
    };
    for (;;) {
        QString wanted;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            clearWakePipe(nudge_);
            wanted = wanted_;
        }
        // Connected from the start, so that the first batch's marks are one question away.
        if (!pg.connected()) {
            distrust();
            // Listening before the marks are read: a row is in the marks, or heard, or both.
            const bool ok = pg.connect(conninfo_, Clock::now() + kTimeout, cancel) && [&] {
                const auto r = pg.exec("LISTEN varnel_keys", {}, Clock::now() + kTimeout, cancel);
                return r && r->ok();
            }();
            if (!ok) {
                pg.close();
                pause(kRetry);
                continue;
            }
        }
        if (!wanted.isEmpty() && wanted != loaded) {
            distrust();
            marks_.clear();
            const std::optional<PgResult> r =
                pg.exec("SELECT public.varnel_key_marks($1)", {PgParam::text(wanted)},
                        Clock::now() + kLoadTimeout, cancel);
            if (!r) continue;  // the connection is gone: connect again
            if (!r->ok()) {
                pause(kRefusedRetry);
                continue;
            }
            for (int row = 0; row < r->rows(); ++row)
                if (const auto mark = parseMark(r->text(row, 0).toLatin1())) marks_.add(*mark);
            hear();
            loaded = wanted;
            // Trusted before it is said to be loaded: a caller waiting for the load may ask
            // at once.
            answered();
            setLoaded(wanted);
            continue;
        }
        switch (pg.awaitInput(Clock::now() + kPing, static_cast<int>(nudge_.read))) {
            case PgConnection::Wait::Ready:
                hear();
                answered();
                break;
            case PgConnection::Wait::Timeout:
                // Quiet: an answer shows the link alive, and notifications come in order with
                // the answers.
                if (!loaded.isEmpty() && askedLately() &&
                    pg.exec("SELECT 1", {}, Clock::now() + kTimeout, cancel)) {
                    hear();
                    answered();
                }
                break;
            default:
                break;  // nudged, lost or stopped: the loop loads, connects again or ends
        }
    }
}

}  // namespace varnel::center
