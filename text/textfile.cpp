/*
 * Reads text files into lines and writes lines back through LineWriter, converting between 1254
 * and QString on the way. Written bytes wait in QFile's buffer until flush() hands them to the
 * system and sync() to the disk. LineWriter keeps one flag: a failure clears it and only open()
 * can set it again, so a caller may write many lines and check close() once.
 */
#include "text/textfile.h"

#include "text/cp1254.h"
#include "text/platform.h"

namespace varnel {

// Empty lines are kept: "a", two CR LF pairs and "b" give three lines. An empty text gives none.
QStringList splitTextLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.append(text.mid(start));
    return lines;
}

std::optional<QStringList> readTextLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even when a read fails, so the error state must be asked. An
    // empty file gives an empty list, not a failure.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return splitTextLines(fromCp1254(bytes));
}

std::optional<qint64> countDataLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    qint64 lines = 0;
    bool pendingText = false;
    char previous = 0;
    char buffer[65536];
    for (;;) {
        const qint64 got = file.read(buffer, sizeof buffer);
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        for (qint64 i = 0; i < got; ++i) {
            const char c = buffer[i];
            // `previous` outlives the buffer, so a CR LF split between two reads still counts. A
            // lone LF is text here: "a" LF "b" CR LF is one line, while splitTextLines makes two.
            if (c == '\n' && previous == '\r') {
                ++lines;
                pendingText = false;
            } else {
                pendingText = true;
            }
            previous = c;
        }
    }
    return lines + (pendingText ? 1 : 0);
}

bool LineWriter::open(const QString& path, Mode mode) {
    // Finishes the former file, whose failures are then forgotten; check close() before opening
    // another.
    close();
    ok_ = true;
    file_.setFileName(path);
    const QIODevice::OpenMode how = mode == Mode::Append
                                        ? QIODevice::WriteOnly | QIODevice::Append
                                        : QIODevice::WriteOnly | QIODevice::Truncate;
    ok_ = file_.open(how);
    return ok_;
}

bool LineWriter::writeLine(QStringView line) {
    if (!file_.isOpen()) return ok_ = false;
    QByteArray bytes = toCp1254(line);
    bytes.append("\r\n", 2);
    if (file_.write(bytes) != bytes.size()) ok_ = false;
    return ok_;
}

bool LineWriter::writeBytes(QByteArrayView bytes) {
    if (!file_.isOpen()) return ok_ = false;
    if (file_.write(bytes.data(), bytes.size()) != bytes.size()) ok_ = false;
    return ok_;
}

bool LineWriter::flush() {
    if (!file_.isOpen()) return ok_;
    if (!file_.flush()) ok_ = false;
    return ok_;
}

bool LineWriter::sync() {
    // syncToDisk reaches only what the system holds, so QFile's buffer must be emptied first.
    if (!flush()) return false;
    if (!syncToDisk(file_.handle())) ok_ = false;
    return ok_;
}

// A second call only returns the flag, so the destructor may follow an explicit close. The
// destructor drops the result.
bool LineWriter::close() {
    if (file_.isOpen()) {
        flush();
        file_.close();
        if (file_.error() != QFileDevice::NoError) ok_ = false;
    }
    return ok_;
}

bool writeTextLines(const QString& path, const QStringList& lines) {
    LineWriter writer(path, LineWriter::Mode::Replace);
    for (const QString& line : lines) writer.writeLine(line);
    return writer.close();
}

}  // namespace varnel
