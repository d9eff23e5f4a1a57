#include "center/sender.h"

#include "center/center_schema.h"
#include "center/outbox.h"
#include "center/outbox_store.h"
#include "center/refusal.h"

namespace varnel::center {

namespace {

// Rows the center has committed leave the outbox in groups, so that the sender seldom takes
// the database's write lock from the sheet cycle.
constexpr auto kDeletePause = std::chrono::milliseconds(500);
constexpr auto kIdleLook = std::chrono::seconds(1);
constexpr int kKeysPerCheck = 500;

QByteArray insertStatement(std::size_t rows) {
    QByteArray sql = QByteArrayLiteral("INSERT INTO ") + kSheetsTable +
                     " (exam, station, batch_id, sira, key, line, fields, unchecked) VALUES ";
    for (std::size_t r = 0; r < rows; ++r) {
        const auto p = [&](int k) { return QByteArray::number(static_cast<qint64>(r * 8 + k)); };
        if (r) sql += ',';
        sql += "($" + p(1) + ",$" + p(2) + ",$" + p(3) + ",$" + p(4) + "::bigint,$" + p(5) + ",$" +
               p(6) + "::bytea,$" + p(7) + "::integer[],$" + p(8) + "::boolean)";
    }
    return sql + " ON CONFLICT DO NOTHING";
}

std::vector<PgParam> insertParams(const OutboxRow* rows, std::size_t count) {
    std::vector<PgParam> params;
    params.reserve(count * 8);
    for (std::size_t i = 0; i < count; ++i) {
        const OutboxRow& row = rows[i];
        params.push_back(PgParam::text(row.exam));
        params.push_back(PgParam::text(row.station));
        params.push_back(PgParam::text(row.batchId));
        params.push_back(PgParam::text(QString::number(row.sira)));
        params.push_back(PgParam::text(row.key));
        params.push_back(PgParam::bytes(row.line));
        PgParam widths = PgParam::text(widthsText(row.widths));
        widths.null = row.widths.empty();
        params.push_back(widths);
        params.push_back(PgParam::text(row.unchecked ? "true" : "false"));
    }
    return params;
}

}  // namespace

Sender::Sender(SenderOptions options) : options_(std::move(options)) {}

Sender::~Sender() {
    stop();
}

// The pipe must exist before the thread, which reads its descriptor at once. stopping_ is never
// cleared, so a stopped Sender does not resume work.
void Sender::start() {
    if (thread_.joinable()) return;
    cancel_ = openWakePipe();
    thread_ = std::thread([this] { run(); });
}

void Sender::stop() {
    {
        // Set under the mutex, so that a worker between testing its condition and falling asleep
        // cannot miss the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    signalWakePipe(cancel_);
    // The pipe is closed only after the join, since the worker may still be waiting on its read
    // end.
    if (thread_.joinable()) thread_.join();
    closeWakePipe(cancel_);
}

void Sender::wake() {
    bool listening = false;
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
        ++wakes_;
        ++status_.waiting;
        // When nobody is listening, woken_ stays set and the worker's next idle wait returns at
        // once, so skipping the notification loses no sheet.
        listening = waitsForWake_;
    }
    // While the sender lingers or sends it looks at the outbox again anyway; waking it for
    // every sheet would only cost the sheet cycle a system call.
    if (listening) changed_.notify_all();
}

SenderStatus Sender::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void Sender::setReading(bool reading, const QString& exam) {
    {
        std::lock_guard lock(mutex_);
        reading_ = reading;
        if (!exam.isEmpty()) exam_ = exam;
        woken_ = true;
    }
    changed_.notify_all();
}

// publish() calls a copy taken earlier, so the previous callback may still run once after this
// returns.
void Sender::setOnChange(std::function<void(const SenderStatus&)> onChange) {
    std::lock_guard lock(mutex_);
    onChange_ = std::move(onChange);
}

void Sender::setOnDelivered(std::function<void(const std::vector<qint64>&)> onDelivered) {
    std::lock_guard lock(mutex_);
    onDelivered_ = std::move(onDelivered);
}

void Sender::publish(const std::function<void(SenderStatus&)>& change) {
    SenderStatus now;
    std::function<void(const SenderStatus&)> notify;
    bool differs = false;
    {
        std::lock_guard lock(mutex_);
        const SenderStatus before = status_;
        change(status_);
        differs = !(before == status_);
        now = status_;
        notify = onChange_;
    }
    changed_.notify_all();
    if (differs && notify) notify(now);
}

void Sender::questionsLost(const QString& why, bool abortSender) {
    {
        std::lock_guard lock(mutex_);
        questionsOff_ = true;
        wantLink_ = true;
    }
    // A statement of the sender's that holds the connection past a question's deadline is
    // stuck on a link that forwards nothing: it is given up, and the sender connects again.
    if (abortSender) signalWakePipe(cancel_);
    publish([&](SenderStatus& s) {
        s.tried = true;
        s.reachable = false;
        s.error = why;
    });
}

std::optional<PgResult> Sender::ask(const QByteArray& name, const QByteArray& sql, int paramCount,
                                    const std::vector<PgParam>& params,
                                    Clock::time_point deadline) {
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable() || stopping_) return std::nullopt;
        if (questionsOff_) {
            // The sender tries the center again; until it answers, neither does the question.
            wantLink_ = true;
            changed_.notify_all();
            return std::nullopt;
        }
    }
    std::unique_lock link(linkMutex_, std::defer_lock);
    if (!link.try_lock_until(deadline)) {
        questionsLost(QStringLiteral("merkez zamanında yanıt vermedi"), true);
        return std::nullopt;
    }
    if (!link_->connected()) {
        link.unlock();
        std::unique_lock lock(mutex_);
        const qint64 before = connects_;
        wantLink_ = true;
        changed_.notify_all();
        changed_.wait_until(lock, deadline, [&] { return stopping_ || connects_ > before; });
        const bool up = connects_ > before && linkUp_;
        lock.unlock();
        if (!up || !link.try_lock_until(deadline) || !link_->connected()) {
            questionsLost(QStringLiteral("merkeze bağlanılamadı"), false);
            return std::nullopt;
        }
    }
    if (!prepared_.count(name)) {
        if (!link_->prepare(name, sql, paramCount, deadline)) {
            if (!link_->connected()) {
                prepared_.clear();
                link.unlock();
                questionsLost(link_->error(), false);
                return std::nullopt;
            }
            // Refused (an older center without the function): the caller hears why.
            return link_->exec(sql, params, deadline);
        }
        prepared_.insert(name);
    }
    std::optional<PgResult> r = link_->execPrepared(name, params, deadline);
    if (!r) {
        prepared_.clear();
        const QString why = link_->error();
        link.unlock();
        questionsLost(why, false);
    }
    return r;
}

bool Sender::drain(std::chrono::milliseconds limit, const std::function<void()>& tick) {
    const auto until = Clock::now() + limit;
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) return false;
    // Only a pass that begins after this call has seen every sheet committed before it.
    const qint64 first = passes_ + 1;
    hurry_ = true;
    hurryFrom_ = first;
    woken_ = true;
    changed_.notify_all();
    // The keys stored without the center's answer are asked about as well, so that what the
    // center says of them is known at the exit.
    const auto empty = [&] {
        return donePass_ >= first && status_.waiting == 0 && status_.toCheck == 0;
    };
    const auto over = [&] { return stopping_ || empty(); };
    constexpr auto kTick = std::chrono::milliseconds(50);
    while (!over() && Clock::now() < until) {
        changed_.wait_until(lock, std::min(until, Clock::now() + kTick), over);
        if (over() || !tick) continue;
        lock.unlock();
        tick();
        lock.lock();
    }
    hurry_ = false;
    return empty();
}

// The sender's thread: its local outbox and what it does on the station's connection.
struct Sender::Worker {
    Sender& s;
    const SenderOptions& options;
    const int cancelFd;
    OutboxStore store;
    // Every outbox row up to this number is at the center or set aside.
    qint64 deliveredUpTo = 0;
    qint64 deletedUpTo = 0;
    Clock::time_point lastDelete = Clock::now();
    Clock::time_point lastUse = Clock::now();  // the connection's last statement
    Clock::time_point lastReport{};
    Clock::time_point lastCheck{};
    bool reportsRefused = false;  // an older center without the status row
    bool checksRefused = false;
    struct Reported {
        qint64 waiting = -1, refused = -1, toCheck = -1;
        bool reading = false;
        QString exam;
        bool operator==(const Reported&) const = default;
    } reported;

    Worker(Sender& sender, int fd)
        : s(sender), options(sender.options_), cancelFd(fd), store(options.databasePath) {}

    // A wait on the center ended by a question that gave up, not by stop(): taken back, so
    // that the next statement waits again.
    void takeBackCancel() {
        std::lock_guard lock(s.mutex_);
        if (!s.stopping_) clearWakePipe(s.cancel_);
    }

    bool connected() {
        std::lock_guard link(s.linkMutex_);
        return s.link_->connected();
    }

    bool connect(QString& error) {
        auto fresh = std::make_unique<PgConnection>();
        const bool ok =
            fresh->connect(options.conninfo, Clock::now() + options.connectTimeout, cancelFd);
        error = fresh->error();
        if (!ok) takeBackCancel();
        {
            std::lock_guard link(s.linkMutex_);
            s.link_ = std::move(fresh);
            s.prepared_.clear();
        }
        {
            std::lock_guard lock(s.mutex_);
            ++s.connects_;
            s.linkUp_ = ok;
            if (ok) {
                s.questionsOff_ = false;
                s.wantLink_ = false;
            }
        }
        s.changed_.notify_all();
        lastUse = Clock::now();
        return ok;
    }

    void closeLink() {
        std::lock_guard link(s.linkMutex_);
        s.link_->close();
        s.prepared_.clear();
    }

    // One statement on the connection; nullopt when it was lost (it is closed then).
    std::optional<PgResult> exec(const QByteArray& sql, const std::vector<PgParam>& params,
                                 QString& error) {
        std::optional<PgResult> r;
        {
            std::lock_guard link(s.linkMutex_);
            r = s.link_->exec(sql, params, Clock::now() + options.statementTimeout, cancelFd);
            error = s.link_->error();
            if (!r) s.prepared_.clear();
        }
        lastUse = Clock::now();
        if (!r) {
            takeBackCancel();
        } else {
            // The center answers: so will the questions.
            std::lock_guard lock(s.mutex_);
            s.questionsOff_ = false;
        }
        return r;
    }

    void deleteDelivered(bool now) {
        if (!store.isOpen() || deletedUpTo >= deliveredUpTo) return;
        if (!now && Clock::now() - lastDelete < kDeletePause) return;
        if (store.deleteUpTo(deliveredUpTo)) deletedUpTo = deliveredUpTo;
        lastDelete = Clock::now();
    }

    enum class Sent { All, Refused, Lost, LocalFailure };
    struct Outcome {
        Sent sent = Sent::All;
        std::vector<qint64> delivered;
        qint64 setAside = 0;
        QString error;       // why the statement failed
        QString refusedWhy;  // why the last row set aside was refused
    };

    // The rows in one statement; after a refusal, one at a time, so that the rows the server
    // refuses are set aside and every other row goes.
    Outcome send(const std::vector<OutboxRow>& rows) {
        Outcome o;
        std::optional<PgResult> r =
            exec(insertStatement(rows.size()), insertParams(rows.data(), rows.size()), o.error);
        if (r && r->ok()) {
            for (const OutboxRow& row : rows) o.delivered.push_back(row.id);
            deliveredUpTo = rows.back().id;
            return o;
        }
        if (!r) {
            o.sent = Sent::Lost;
            return o;
        }
        if (!refusesTheRow(r->sqlState())) {
            o.sent = Sent::Refused;
            return o;
        }
        for (const OutboxRow& row : rows) {
            r = exec(insertStatement(1), insertParams(&row, 1), o.error);
            if (!r) {
                o.sent = Sent::Lost;
                return o;
            }
            if (!r->ok()) {
                if (!refusesTheRow(r->sqlState())) {
                    o.sent = Sent::Refused;
                    return o;
                }
                o.refusedWhy = refusalText(row.exam, row.station, r->sqlState(), r->error());
                if (!store.setAside(row.id, o.refusedWhy)) {
                    o.sent = Sent::LocalFailure;
                    o.error = store.error();
                    return o;
                }
                ++o.setAside;
            } else {
                o.delivered.push_back(row.id);
            }
            deliveredUpTo = row.id;
        }
        return o;
    }

    // The keys stored without the center's answer, now that their rows are there.
    bool checkLater() {
        if (checksRefused) return true;
        QString exam, error;
        QStringList keys;
        if (!store.keysToCheck(kKeysPerCheck, exam, keys)) return true;
        if (keys.isEmpty()) return true;
        const std::optional<PgResult> r = exec(
            "SELECT checked_key, stored, other_station FROM public.varnel_check_later($1,"
            " $2::text[])",
            {PgParam::text(exam), PgParam::text(pgArrayText(keys))}, error);
        if (!r) return false;
        if (!r->ok()) {
            checksRefused = true;  // an older center: nothing to check with
            return true;
        }
        for (int row = 0; row < r->rows(); ++row)
            if (r->text(row, 1) == u"t")
                store.checked(exam, r->text(row, 0),
                              r->isNull(row, 2) ? QString() : r->text(row, 2));
        return true;
    }

    bool report(const Reported& now) {
        QString error;
        const std::optional<PgResult> r = exec(
            "SELECT public.varnel_station_report($1, $2::bigint, $3::bigint, $4::bigint,"
            " $5::boolean)",
            {PgParam::text(now.exam), PgParam::text(QString::number(now.waiting)),
             PgParam::text(QString::number(now.refused)),
             PgParam::text(QString::number(now.toCheck)),
             PgParam::text(now.reading ? "true" : "false")},
            error);
        if (!r) return false;
        if (!r->ok()) reportsRefused = true;  // an older center, or a role without the right
        reported = now;
        lastReport = Clock::now();
        return true;
    }
};

void Sender::run() {
    Worker w(*this, static_cast<int>(cancel_.read));
    auto pause = options_.retryFirst;
    std::vector<OutboxRow> rows;
    qint64 pass = 0;
    qint64 wakesAtStart = 0;
    bool resent = !options_.resendAtStart;
    const auto stopping = [this] {
        std::lock_guard lock(mutex_);
        return stopping_;
    };
    // Waits `d`, or until woken (when `byWake`), stopped, hurried by drain() or asked for the
    // connection by a question.
    const auto wait = [this](std::chrono::milliseconds d, bool byWake) {
        std::unique_lock lock(mutex_);
        waitsForWake_ = byWake;
        changed_.wait_for(lock, d,
                          [&] { return stopping_ || hurry_ || (byWake && (woken_ || wantLink_)); });
        waitsForWake_ = false;
    };
    // The outbox's count, plus the sheets announced since this pass read it.
    const auto waitingNow = [&](qint64 counted) { return counted + (wakes_ - wakesAtStart); };
    const auto passEnded = [&](const std::function<void(SenderStatus&)>& change) {
        publish([&](SenderStatus& st) {
            change(st);
            donePass_ = pass;
        });
    };
    const auto failedPause = [&](bool lost) {
        bool hurried;
        {
            std::lock_guard lock(mutex_);
            hurried = hurry_;
        }
        // A refusal by a server that answers is not cured by trying again soon; a drain tries
        // again at once and then often.
        const std::chrono::milliseconds d =
            hurried ? options_.retryFirst : (lost ? pause : options_.retryLast);
        {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, d, [&] { return stopping_ || (!hurried && hurry_); });
        }
        pause = std::min(pause * 2, options_.retryLast);
    };

    while (!stopping()) {
        bool reading, wantLink, hurried;
        QString exam;
        {
            std::lock_guard lock(mutex_);
            hurried = hurry_;
            pass = ++passes_;
            wakesAtStart = wakes_;
            woken_ = false;
            reading = reading_;
            wantLink = wantLink_;
            exam = exam_;
        }
        if (!w.store.open()) {
            passEnded([&](SenderStatus& s) { s.error = w.store.error(); });
            wait(options_.retryLast, false);
            continue;
        }
        if (!resent) {
            // Rows refused in an earlier run go again: what was mended since (an enrolment, the
            // station's name in merkez.ini) lets them in; the rest are set aside again.
            QString error;
            resendRefused(w.store.db(), options_.station, {}, error);
            resent = true;
        }
        if (!w.store.readPending(w.deliveredUpTo, options_.rowsPerInsert, rows)) {
            passEnded([&](SenderStatus& s) { s.error = w.store.error(); });
            wait(options_.retryLast, false);
            continue;
        }
        const std::optional<qint64> counted = w.store.countAfter(w.deliveredUpTo);
        const qint64 refused = w.store.refusedCount().value_or(0);
        const qint64 toCheck = w.store.toCheckCount().value_or(0);
        const Worker::Reported now{counted.value_or(0), refused, toCheck, reading, exam};
        const auto since = [](Clock::time_point t) { return Clock::now() - t; };
        const bool reportDue =
            !w.reportsRefused && !exam.isEmpty() &&
            ((!(now == w.reported) && since(w.lastReport) >= options_.reportPause) ||
             (reading && since(w.lastReport) >= options_.heartbeat));
        const bool checkDue = rows.empty() && toCheck > 0 && !w.checksRefused &&
                              (hurried || since(w.lastCheck) >= options_.reportPause);
        const QString lastWhy =
            refused > 0 && status().refusedWhy.isEmpty() ? w.store.lastRefusal() : QString();
        const auto counts = [&](SenderStatus& s) {
            if (counted) s.waiting = waitingNow(*counted);
            s.refused = refused;
            // An older center checks nothing: nothing waits for it.
            s.toCheck = w.checksRefused ? 0 : toCheck;
            if (!lastWhy.isEmpty()) s.refusedWhy = lastWhy;
        };

        if (rows.empty() && !wantLink && !reportDue && !checkDue) {
            w.deleteDelivered(false);
            if (!reading && w.connected() && since(w.lastUse) >= options_.idleClose) w.closeLink();
            passEnded(counts);
            wait(w.deletedUpTo < w.deliveredUpTo ? kDeletePause : kIdleLook, true);
            // Sheets come one after another: a moment's delay sends several in one statement
            // and keeps the sender's work from the sheet cycle's way.
            wait(options_.linger, false);
            continue;
        }
        if (counted) publish([&](SenderStatus& s) { s.waiting = waitingNow(*counted); });
        QString error;
        if (!w.connected() && !w.connect(error)) {
            w.deleteDelivered(true);
            passEnded([&](SenderStatus& s) {
                counts(s);
                s.tried = true;
                s.reachable = false;
                s.error = error;
            });
            failedPause(true);
            continue;
        }
        if (wantLink) {
            std::lock_guard lock(mutex_);
            wantLink_ = false;
        }
        Worker::Outcome o;
        if (!rows.empty())
            o = w.send(rows);
        else if (wantLink && !w.exec("SELECT 1", {}, o.error))
            o.sent = Worker::Sent::Lost;  // a question waits for the center to answer again
        if (!o.delivered.empty()) {
            std::function<void(const std::vector<qint64>&)> delivered;
            {
                std::lock_guard lock(mutex_);
                delivered = onDelivered_;
            }
            if (delivered) delivered(o.delivered);
        }
        if (o.sent == Worker::Sent::All) {
            pause = options_.retryFirst;
            if (checkDue) {
                w.lastCheck = Clock::now();
                w.checkLater();
            }
            if (reportDue) {
                const qint64 left = w.store.countAfter(w.deliveredUpTo).value_or(0);
                w.report({left, w.store.refusedCount().value_or(0),
                          w.store.toCheckCount().value_or(0), reading, exam});
            }
        }
        const std::optional<qint64> left = w.store.countAfter(w.deliveredUpTo);
        const qint64 refusedNow = w.store.refusedCount().value_or(refused);
        const qint64 toCheckNow = w.store.toCheckCount().value_or(toCheck);
        w.deleteDelivered(o.sent != Worker::Sent::All);
        const bool lost = o.sent == Worker::Sent::Lost || !w.connected();
        passEnded([&](SenderStatus& s) {
            s.tried = true;
            s.reachable = !lost;
            s.sent += static_cast<qint64>(o.delivered.size());
            if (left) s.waiting = waitingNow(*left);
            s.refused = refusedNow;
            s.toCheck = w.checksRefused ? 0 : toCheckNow;
            if (!lastWhy.isEmpty()) s.refusedWhy = lastWhy;
            if (o.setAside > 0) s.refusedWhy = o.refusedWhy;
            s.error = o.sent == Worker::Sent::All ? QString() : o.error;
        });
        if (o.sent != Worker::Sent::All) {
            failedPause(lost);
            continue;
        }
        // A statement that was not full took what there was: the next one waits a moment for
        // the sheets to come, rather than sending each few on their own (a drain goes at once).
        if (rows.size() < static_cast<std::size_t>(options_.rowsPerInsert))
            wait(options_.linger, false);
    }
    w.deleteDelivered(true);
}

}  // namespace varnel::center
