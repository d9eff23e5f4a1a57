/*
 * Writes accepted sheets to the outbox table and makes the texts its rows carry: acceptance time,
 * batch id and field widths. A caller can keep one prepared insert and pass it for row after row,
 * because insertOutboxRow leaves it reset and unbound. The time's slow parts and the widths text
 * are cached per thread, so they need no lock.
 */
#include "center/outbox.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimeZone>
#include <chrono>

namespace varnel::center {

const char kOutboxCreate[] =
    "CREATE TABLE IF NOT EXISTS \"Giden\" (\"No\" INTEGER PRIMARY KEY AUTOINCREMENT,"
    " \"Sinav\" TEXT NOT NULL, \"Istasyon\" TEXT NOT NULL, \"Parti\" TEXT NOT NULL,"
    " \"Sira\" INTEGER NOT NULL, \"Anahtar\" TEXT NOT NULL, \"Satir\" BLOB NOT NULL,"
    " \"Zaman\" TEXT NOT NULL, \"Genislik\" TEXT NOT NULL)";

const char kOutboxInsert[] =
    "INSERT INTO \"Giden\" (\"Sinav\", \"Istasyon\", \"Parti\", \"Sira\", \"Anahtar\","
    " \"Satir\", \"Zaman\", \"Genislik\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

namespace {

void bindText(sqlite3_stmt* s, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLite must copy the text, since utf8 is gone when this function returns.
    sqlite3_bind_text(s, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

}  // namespace

QString sheetTime() {
    using namespace std::chrono;
    const qint64 micros =
        duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Rounds down before 1970 too: -1 microsecond gives second -1, and the fraction below becomes
    // 999999, not a negative number.
    const qint64 second = micros >= 0 ? micros / 1000000 : (micros - 999999) / 1000000;
    // The date, the time to the second and the offset from UTC change once a second at most,
    // and working them out takes longer than a sheet's other outbox work.
    thread_local qint64 cachedSecond = -1;
    thread_local QString head, offsetText;
    if (second != cachedSecond || head.isEmpty()) {
        const QDateTime local = QDateTime::fromSecsSinceEpoch(second);
        const int offset = local.offsetFromUtc();
        const int minutes = std::abs(offset) / 60;
        const auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
        head = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'.';
        // An offset of -12600 seconds makes 210 minutes and so "-03:30"; the sign is taken from
        // offset because minutes has lost it.
        offsetText = (offset < 0 ? u'-' : u'+') + two(minutes / 60) + u':' + two(minutes % 60);
        cachedSecond = second;
    }
    return head + QString::number(micros - second * 1000000).rightJustified(6, u'0') + offsetText;
}

QString newBatchId() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The random part is zero-padded to 16 hex digits, so that its length does not vary.
    return now.toString(QStringLiteral("yyyyMMddTHHmmss.zzzZ-")) +
           QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0');
}

QString widthsText(const std::vector<int>& widths) {
    QString out = QStringLiteral("{");
    for (std::size_t k = 0; k < widths.size(); ++k) {
        if (k) out += u',';
        out += QString::number(widths[k]);
    }
    return out + u'}';
}

std::vector<int> widthsFromText(const QString& text) {
    std::vector<int> widths;
    if (!text.startsWith(u'{') || !text.endsWith(u'}')) return widths;
    const QString inner = text.mid(1, text.size() - 2);
    if (inner.isEmpty()) return widths;
    for (const QString& item : inner.split(u',')) {
        bool ok = false;
        const int w = item.toInt(&ok);
        // One bad item voids the whole list: "{10,x}" gives no widths, not just the 10.
        if (!ok || w < 0) return {};
        widths.push_back(w);
    }
    return widths;
}

bool insertOutboxRow(sqlite3_stmt* insert, const OutboxRow& row, QString& error) {
    bindText(insert, 1, row.exam);
    bindText(insert, 2, row.station);
    bindText(insert, 3, row.batchId);
    sqlite3_bind_int64(insert, 4, row.sira);
    bindText(insert, 5, row.key);
    sqlite3_bind_blob(insert, 6, row.line.constData(), static_cast<int>(row.line.size()),
                      SQLITE_TRANSIENT);
    bindText(insert, 7, row.readAt);
    // The sheets of a batch share their widths: the text is made again only when they change.
    thread_local std::vector<int> lastWidths;
    thread_local QByteArray lastText;
    // Even an empty list makes "{}", so an empty lastText means that nothing has been cached on
    // this thread yet.
    if (lastText.isEmpty() || row.widths != lastWidths) {
        lastWidths = row.widths;
        lastText = widthsText(row.widths).toUtf8();
    }
    // Not copied: lastText outlives the step, and the binding is cleared before a later call can
    // change it.
    sqlite3_bind_text(insert, 8, lastText.constData(), static_cast<int>(lastText.size()),
                      SQLITE_STATIC);
    const int rc = sqlite3_step(insert);
    // Reset after a failure as well, so the statement can take the next row; rc keeps the step's
    // own outcome.
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
    if (rc == SQLITE_DONE) return true;
    error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(insert)));
    return false;
}

}  // namespace varnel::center
