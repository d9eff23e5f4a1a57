/*
 * Joins the sheet cycle to the sender of the outbox and turns the sender's status into operator
 * texts. For a sheet, stationOf() may ask about its key first, addToOutbox() then writes the row
 * inside the caller's transaction, and sheetCommitted() wakes the sender once that transaction is
 * through. An unanswered question is carried from stationOf() to addToOutbox() in members, without
 * a lock, so these calls belong to one thread. The latency sink's data is shared with the sender's
 * thread and guarded by latencyMutex_.
 */
#include "center/station.h"

#include <sqlite3.h>

#include <QFile>

#include "center/outbox.h"

namespace varnel::center {

namespace {
// Rows refused before go again as this station's.
SenderOptions ofStation(SenderOptions options, const CenterConfig& config) {
    // A station already set in the options wins; the configuration only fills an empty one.
    if (options.station.isEmpty()) options.station = config.station;
    return options;
}
}  // namespace

// Members are initialised in the order the class declares them: config_ is filled before
// ofStation() reads it, and databasePath_ is copied before `options` is moved away. The thread
// starts in the body, when the members declared after sender_ exist too.
Station::Station(CenterConfig config, SenderOptions options)
    : config_(std::move(config)),
      databasePath_(options.databasePath),
      sender_(ofStation(std::move(options), config_)),
      batchId_(newBatchId()) {
    sender_.start();
}

// latencyMutex_ and committedAt_ are declared after sender_ and so are destroyed before it;
// leaving the stop to the sender's own destructor would let a callback reach them too late.
Station::~Station() {
    // The sender calls back into this station; it ends before the members it uses.
    sender_.stop();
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
    options.station = read.config->station;
    return std::make_unique<Station>(*read.config, std::move(options));
}

void Station::newBatch(const QString& formName, bool) {
    batchId_ = newBatchId();
    sender_.setReading(true, examName(config_, formName));
}

void Station::batchEnded() {
    sender_.setReading(false, {});
}

void Station::batchResumed(const QString& formName) {
    sender_.setReading(true, examName(config_, formName));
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
    // The mark holds only for the exam and key last asked about: after an unanswered question for
    // key "17", a sheet with "17" is stored as unchecked, one with "18" is not. The flag is
    // cleared at once, so it serves a single sheet.
    row.unchecked = sheetUnchecked_ && uncheckedExam_ == row.exam && uncheckedKey_ == row.key;
    sheetUnchecked_ = false;
    // The sender makes the tables when it starts, but the first sheet may come before it.
    if (db != outboxMadeOn_ && !makeOutbox(db, error)) return false;
    // Only remembered here, since a rollback would also undo tables made in this transaction;
    // until sheetCommitted() confirms the connection, the next sheet calls makeOutbox() again.
    lastDb_ = db;
    sqlite3_stmt* insert = prepared(kOutboxInsert);
    if (!insert) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    if (!insertOutboxRow(insert, row, error)) return false;
    // Read before the insert for the later check, which can change the connection's last row id.
    lastOutboxId_ = sqlite3_last_insert_rowid(db);
    if (row.unchecked) {
        sqlite3_stmt* later = prepared(kCheckLaterInsert);
        if (!later) {
            error = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        if (!insertCheckLater(later, row, error)) return false;
    }
    return true;
}

void Station::sheetCommitted() {
    // Only a committed sheet is sure to have left the tables behind.
    outboxMadeOn_ = lastDb_;
    {
        // The time is stored before wake(), so that a delivery started by this wake finds it.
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
            // Rows left by an earlier run, or committed before a sink was set, have no start time
            // and are not measured.
            if (it == committedAt_.end()) continue;
            // The sink runs with latencyMutex_ held; calling setLatencySink() or sheetCommitted()
            // from it would deadlock.
            if (latencySink_)
                latencySink_(
                    std::chrono::duration_cast<std::chrono::microseconds>(now - it->second));
            committedAt_.erase(it);
        }
    });
}

KeyAnswer Station::stationOf(const QString& formName, const QString& key) {
    const QString exam = examName(config_, formName);
    const KeyAnswer answer = askKeyQuestion(sender_, exam, key);
    // Set on each question, so an answered one also clears what an earlier unanswered one left
    // behind.
    sheetUnchecked_ = !answer.answered();
    uncheckedExam_ = exam;
    uncheckedKey_ = key;
    if (sheetUnchecked_) ++unchecked_;
    return answer;
}

bool Station::drain(std::chrono::milliseconds limit, const std::function<void()>& tick) {
    return sender_.drain(limit, tick);
}

QString Station::statusText() const {
    const SenderStatus s = sender_.status();
    QString text = QStringLiteral("Merkeze giden: ") + QString::number(s.waiting);
    if (s.refused > 0) text += QStringLiteral(", reddedilen: ") + QString::number(s.refused);
    // Being unreachable takes precedence over a refusal, and before the first attempt neither is
    // assumed. With 3 waiting, 1 refused and the center reachable, the text is "Merkeze giden: 3,
    // reddedilen: 1 (merkez reddetti)".
    if (s.tried && !s.reachable)
        text += QStringLiteral(" (merkeze ulaşılamıyor)");
    else if (!s.error.isEmpty() || s.refused > 0)
        text += QStringLiteral(" (merkez reddetti)");
    // Counts unanswered questions since this object was made; it does not fall when the sender
    // checks those keys later.
    if (unchecked_ > 0)
        text += QStringLiteral(", merkezsiz denetlenen: ") + QString::number(unchecked_);
    return text;
}

QString Station::refusedText() const {
    const SenderStatus s = sender_.status();
    if (s.refused <= 0) return {};
    QString text =
        QStringLiteral("Merkez ") + QString::number(s.refused) + QStringLiteral(" kağıdı reddetti");
    if (!s.refusedWhy.isEmpty()) text += QStringLiteral(": ") + s.refusedWhy;
    return text + QStringLiteral(
                      ". Kağıtlar okuma.mdb'de ayrı duruyor; merkezde düzeltilince "
                      "programın bir sonraki açılışı ya da \"varnel-center resend\" "
                      "onları yeniden gönderir.");
}

// `empty` is the result of drain(). Refused rows are set aside and do not count as waiting, so an
// emptied outbox can still have refusals; the text then speaks of the other sheets and follows the
// refusal message.
QString Station::exitText(bool empty) const {
    const QString refused = refusedText();
    const SenderStatus s = sender_.status();
    QString text;
    if (empty)
        text = refused.isEmpty() ? QStringLiteral("Bütün kağıtlar merkeze gönderildi.")
                                 : QStringLiteral("Diğer bütün kağıtlar merkeze gönderildi.");
    else
        text = QStringLiteral("Merkeze ulaşılamadı: ") + QString::number(s.waiting) +
               QStringLiteral(" kağıt bir sonraki açılışta gönderilecek.");
    return refused.isEmpty() ? text : refused + u' ' + text;
}

QString Station::foundElsewhereText() {
    sqlite3* db = nullptr;
    QStringList found;
    if (sqlite3_open_v2(QFile::encodeName(databasePath_).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) == SQLITE_OK) {
        // Other connections write to the same database; a lock is waited for up to 5 seconds
        // before a statement fails as busy.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* s = nullptr;
        // Read and let go in one transaction: each key is told once.
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db,
                               "SELECT \"Anahtar\", \"Bulunan\" FROM \"Denetlenecek\""
                               " WHERE \"Bulunan\" IS NOT NULL ORDER BY \"No\"",
                               -1, &s, nullptr) == SQLITE_OK) {
            // The immediate transaction holds the write lock from before this read, so no key can
            // get its "Bulunan" between the read and the delete and be removed without being told.
            while (sqlite3_step(s) == SQLITE_ROW)
                found << QString::fromUtf8(
                             reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) +
                             QStringLiteral(" (istasyon: ") +
                             QString::fromUtf8(
                                 reinterpret_cast<const char*>(sqlite3_column_text(s, 1))) +
                             u')';
        }
        // The statement is finalized before the commit and the close, as an unfinished one would
        // keep the connection from closing; a null statement is ignored.
        sqlite3_finalize(s);
        if (sqlite3_exec(db, "DELETE FROM \"Denetlenecek\" WHERE \"Bulunan\" IS NOT NULL", nullptr,
                         nullptr, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            // In the open transaction this brings the deleted rows back, and the list is dropped
            // with it, so a later call tells those keys instead of telling them twice.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            found.clear();
        }
    }
    // Stands outside the condition because SQLite usually hands out a connection even when opening
    // fails, and it must be closed as well.
    sqlite3_close(db);
    if (found.isEmpty()) return {};
    return QStringLiteral("Merkeze ulaşılamazken kaydedilen ") + QString::number(found.size()) +
           QStringLiteral(" kağıt başka bir istasyonda da okutulmuştu:\r") + found.join(u'\r');
}

}  // namespace varnel::center
