#include "center/station.h"

#include <sqlite3.h>

#include "center/outbox.h"

namespace varnel::center {

namespace {
constexpr auto kMarksWait = std::chrono::milliseconds(200);
}  // namespace

Station::Station(CenterConfig config, SenderOptions options)
    : config_(std::move(config)),
      sender_(std::move(options)),
      lookup_(config_.conninfo),
      watch_(config_.conninfo),
      batchId_(newBatchId()) {
    sender_.start();
    watch_.start();
    lookup_.connectAhead();
}

Station::~Station() {
    // The sender calls back into this station; it ends before the members it uses.
    sender_.stop();
    watch_.stop();
}

std::unique_ptr<Station> Station::open(const QString& programDir, const QString& databasePath,
                                       QString& message) {
    message.clear();
    const CenterConfigRead read = readCenterConfig(programDir);
    if (!read.present) return nullptr;
    if (!read.config) {
        message = read.error;
        return nullptr;
    }
    SenderOptions options;
    options.conninfo = read.config->conninfo;
    options.databasePath = databasePath;
    return std::make_unique<Station>(*read.config, std::move(options));
}

void Station::newBatch(const QString& formName, bool keyed) {
    batchId_ = newBatchId();
    // A moment's wait at the start spares the first sheets a question each; a center that
    // does not answer by then is asked sheet by sheet, as always.
    if (keyed) watch_.want(examName(config_, formName), kMarksWait);
}

bool Station::addToOutbox(sqlite3* db, const StatementCache& prepared, const StationSheet& sheet,
                          QString& error) {
    OutboxRow row;
    row.exam = examName(config_, sheet.formName);
    row.station = config_.station;
    row.batchId = batchId_;
    row.sira = sheet.sira;
    row.key = sheet.key;
    row.line = sheet.line;
    row.readAt = sheetTime();
    row.widths = sheet.widths;
    // The sender makes the table when it starts, but the first sheet may come before it.
    if (db != outboxMadeOn_ &&
        sqlite3_exec(db, kOutboxCreate, nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    lastDb_ = db;
    sqlite3_stmt* insert = prepared(kOutboxInsert);
    if (!insert) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    if (!insertOutboxRow(insert, row, error)) return false;
    lastOutboxId_ = sqlite3_last_insert_rowid(db);
    return true;
}

void Station::sheetCommitted() {
    // Only a committed sheet is sure to have left the table behind.
    outboxMadeOn_ = lastDb_;
    {
        std::lock_guard lock(latencyMutex_);
        if (latencySink_) committedAt_[lastOutboxId_] = Clock::now();
    }
    sender_.wake();
}

void Station::setLatencySink(std::function<void(std::chrono::microseconds)> sink) {
    {
        std::lock_guard lock(latencyMutex_);
        latencySink_ = std::move(sink);
    }
    sender_.setOnDelivered([this](const std::vector<qint64>& ids) {
        const auto now = Clock::now();
        std::lock_guard lock(latencyMutex_);
        for (qint64 id : ids) {
            const auto it = committedAt_.find(id);
            if (it == committedAt_.end()) continue;
            if (latencySink_)
                latencySink_(
                    std::chrono::duration_cast<std::chrono::microseconds>(now - it->second));
            committedAt_.erase(it);
        }
    });
}

KeyAnswer Station::stationOf(const QString& formName, const QString& key) {
    // While the sender finds the center unreachable the cycle does not wait for it either.
    const SenderStatus s = sender_.status();
    const QString exam = examName(config_, formName);
    KeyAnswer answer;
    if (!(s.tried && !s.reachable)) {
        if (watch_.certainlyUnread(exam, key)) return {KeyAnswer::Kind::NotRead, {}};
        answer = lookup_.stationOf(exam, key);
    }
    if (answer.kind == KeyAnswer::Kind::Unreachable) ++unchecked_;
    return answer;
}

bool Station::drain(std::chrono::milliseconds limit, const std::function<void()>& tick) {
    return sender_.drain(limit, tick);
}

QString Station::statusText() const {
    const SenderStatus s = sender_.status();
    QString text = QStringLiteral("Merkeze giden: ") + QString::number(s.waiting);
    if (s.tried && !s.reachable)
        text += QStringLiteral(" (merkeze ulaşılamıyor)");
    else if (!s.error.isEmpty())
        text += QStringLiteral(" (merkez reddetti)");
    if (unchecked_ > 0)
        text += QStringLiteral(", merkezsiz denetlenen: ") + QString::number(unchecked_);
    return text;
}

QString Station::exitText(bool empty) const {
    if (empty) return QStringLiteral("Bütün kağıtlar merkeze gönderildi.");
    const SenderStatus s = sender_.status();
    return QStringLiteral("Merkeze ulaşılamadı: ") + QString::number(s.waiting) +
           QStringLiteral(" kağıt bir sonraki açılışta gönderilecek.");
}

}  // namespace varnel::center
