/*
 * Reduces an exam and key to a 20-bit mark and keeps marks, computed here or parsed from hex text,
 * as single bits of one shared bitmap.
 */
#include "center/key_marks.h"

#include <QCryptographicHash>

namespace varnel::center {

namespace {
// 2^20 marks at 64 to a word: 16384 words, 128 KiB.
constexpr std::size_t kWords = (std::size_t{1} << kMarkBits) / 64;
}  // namespace

quint32 keyMark(const QString& exam, const QString& key) {
    // The separator keeps exam "A" with key "BC" apart from "AB" with "C".
    const QByteArray text = (exam + QChar(0x1F) + key).toUtf8();
    const QByteArray h = QCryptographicHash::hash(text, QCryptographicHash::Sha256);
    const auto byte = [&](int i) { return static_cast<quint32>(static_cast<unsigned char>(h[i])); };
    // The first 20 bits of the hash: bytes ab cd ef give 0xabcde.
    return (byte(0) << 12) | (byte(1) << 4) | (byte(2) >> 4);
}

std::optional<quint32> parseMark(QByteArrayView text) {
    if (text.size() != kMarkBits / 4) return std::nullopt;
    quint32 mark = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        mark = mark << 4 | static_cast<quint32>(digit);
    }
    return mark;
}

KeyMarks::KeyMarks() : words_(new std::atomic<quint64>[kWords]) {
    clear();
}

void KeyMarks::clear() {
    // Released: a reader that sees a cleared word also sees what was done before the clear
    // (the watch counts a new generation first).
    for (std::size_t i = 0; i < kWords; ++i) words_[i].store(0, std::memory_order_release);
}

void KeyMarks::add(quint32 mark) {
    // Mark 130 is bit 2 of word 2; fetch_or leaves the word's other marks in place.
    words_[mark / 64 % kWords].fetch_or(quint64{1} << (mark % 64), std::memory_order_relaxed);
}

bool KeyMarks::mayHold(quint32 mark) const {
    return (words_[mark / 64 % kWords].load(std::memory_order_acquire) >> (mark % 64) & 1) != 0;
}

}  // namespace varnel::center
