#include "text/line_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "text/cp1254.h"

namespace varnel {

namespace {
constexpr qint64 kChunk = 64 * 1024;
}

bool TextLineReader::open(const QString& path) {
    file_.setFileName(path);
    buffer_.clear();
    at_ = 0;
    skipLf_ = end_ = failed_ = false;
    return file_.open(QIODevice::ReadOnly);
}

// Reads the next chunk behind what is left; false at the end of the file or on a failure.
bool TextLineReader::fill() {
    if (end_ || failed_ || !file_.isOpen()) return false;
    buffer_.remove(0, at_);
    at_ = 0;
    const qsizetype kept = buffer_.size();
    buffer_.resize(kept + kChunk);
    const qint64 got = file_.read(buffer_.data() + kept, kChunk);
    buffer_.resize(kept + (got > 0 ? got : 0));
    if (got < 0) failed_ = true;
    if (got <= 0) end_ = true;
    return got > 0;
}

std::optional<QString> TextLineReader::next() {
    const std::optional<QByteArrayView> bytes = nextBytes();
    if (!bytes) return std::nullopt;
    return fromCp1254(*bytes);
}

std::optional<QByteArrayView> TextLineReader::nextBytes() {
    if (failed_) return std::nullopt;
    qsizetype from = at_;  // where the search for the line's end goes on
    for (;;) {
        // Read through a pointer: the buffer's own operator[] would look for a copy to detach
        // from at every byte.
        const char* const bytes = std::as_const(buffer_).constData();
        const qsizetype size = buffer_.size();
        if (skipLf_ && at_ < size) {
            if (bytes[at_] == '\n') ++at_;
            skipLf_ = false;
            from = at_;
        }
        // The line ends at the first CR or LF, looked for a stretch at a time so that a file
        // of CR line ends is not searched to its end for a LF at every line.
        qsizetype i = from;
        while (i < size) {
            const qsizetype stretch = std::min<qsizetype>(size - i, 256);
            const void* lf = std::memchr(bytes + i, '\n', static_cast<std::size_t>(stretch));
            const qsizetype lfAt = lf ? static_cast<const char*>(lf) - bytes : i + stretch;
            const void* cr = std::memchr(bytes + i, '\r', static_cast<std::size_t>(lfAt - i));
            if (cr || lf) {
                i = cr ? static_cast<const char*>(cr) - bytes : lfAt;
                break;
            }
            i += stretch;
        }
        if (i < size) {
            const char c = bytes[i];
            const QByteArrayView line(bytes + at_, i - at_);
            at_ = i + 1;
            if (c == '\r') {
                if (at_ < size) {
                    if (bytes[at_] == '\n') ++at_;
                } else {
                    skipLf_ = true;
                }
            }
            return line;
        }
        const qsizetype searched = size - at_;
        if (!fill()) break;
        from = at_ + searched;
    }
    if (failed_ || at_ >= buffer_.size()) return std::nullopt;
    const QByteArrayView line = QByteArrayView(buffer_).sliced(at_);
    at_ = buffer_.size();
    return line;
}

}  // namespace varnel
