#include "text/line_reader.h"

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
    if (failed_) return std::nullopt;
    qsizetype from = at_;  // where the search for the line's end goes on
    for (;;) {
        // Read through a const view: the buffer's own operator[] would look for a copy to
        // detach from at every byte.
        const QByteArray& bytes = buffer_;
        if (skipLf_ && at_ < bytes.size()) {
            if (bytes[at_] == '\n') ++at_;
            skipLf_ = false;
            from = at_;
        }
        for (qsizetype i = from; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c != '\r' && c != '\n') continue;
            QString line = fromCp1254(QByteArrayView(bytes).sliced(at_, i - at_));
            at_ = i + 1;
            if (c == '\r') {
                if (at_ < bytes.size()) {
                    if (bytes[at_] == '\n') ++at_;
                } else {
                    skipLf_ = true;
                }
            }
            return line;
        }
        const qsizetype searched = buffer_.size() - at_;
        if (!fill()) break;
        from = at_ + searched;
    }
    if (failed_ || at_ >= buffer_.size()) return std::nullopt;
    QString line = fromCp1254(QByteArrayView(buffer_).sliced(at_));
    at_ = buffer_.size();
    return line;
}

}  // namespace varnel
