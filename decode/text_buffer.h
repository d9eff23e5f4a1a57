#pragma once
// A window's text while a decoder builds it: on the stack for the sizes real windows have,
// beyond that in the QString it becomes, so that a long text is allocated once and never
// copied whole.

#include <QString>
#include <QStringView>
#include <algorithm>
#include <array>
#include <cstring>

#include "decode/decoders.h"

namespace varnel {

class TextBuffer {
  public:
    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    TextBuffer& operator+=(QStringView s) {
        copy(grow(s.size()), s.data(), s.size());
        return *this;
    }
    TextBuffer& operator+=(QChar c) {
        *grow(1) = c;
        return *this;
    }
    // Filled with `fill` up to n characters.
    void resize(qsizetype n, QChar fill) {
        if (n > size_) appendRepeated(QStringView(&fill, 1), n - size_);
    }
    // `pattern` `times` times over, as far as the cap (the text is cut there in the end); the
    // copies double, so a long run costs a few copies.
    void appendRepeated(QStringView pattern, qsizetype times) {
        const qsizetype n = std::min(pattern.size() * times, kMaxWindowText - size_);
        if (n <= 0) return;
        QChar* out = grow(n);
        const qsizetype first = std::min(pattern.size(), n);
        copy(out, pattern.data(), first);
        for (qsizetype done = first; done < n; done *= 2)
            copy(out + done, out, std::min(done, n - done));
    }
    // `row` once for each of `rows` rows, as long as the text is below the cap when a row
    // begins.
    void appendRows(QStringView row, long long rows) {
        if (row.isEmpty() || rows <= 0 || size_ >= kMaxWindowText) return;
        const long long untilCap = (kMaxWindowText - size_ + row.size() - 1) / row.size();
        appendRepeated(row, static_cast<qsizetype>(std::min(rows, untilCap)));
    }
    QStringView view() const { return QStringView(chars(), size_); }
    void truncate(qsizetype n) { size_ = std::clamp<qsizetype>(n, 0, size_); }
    void reverse() { std::reverse(chars(), chars() + size_); }
    QString take() {
        // One character, most windows' text: a string that every sheet shares, which costs
        // no allocation now and leaves no memory to be freed with the sheet.
        if (big_.isNull() && size_ == 1 && chars()[0].unicode() < kSharedChars)
            return sharedChar(chars()[0].unicode());
        if (big_.isNull()) return QString(chars(), size_);
        big_.truncate(size_);
        return std::move(big_);
    }

  private:
    static constexpr qsizetype kSmall = 256;
    // Latin letters, Turkish ones among them, digits and marks.
    static constexpr char16_t kSharedChars = 0x180;

    static const QString& sharedChar(char16_t c) {
        static const std::array<QString, kSharedChars> strings = [] {
            std::array<QString, kSharedChars> all;
            for (char16_t i = 0; i < kSharedChars; ++i) all[i] = QString(QChar(i));
            return all;
        }();
        return strings[c];
    }

    static void copy(QChar* to, const QChar* from, qsizetype n) {
        if (n > 0) std::memcpy(to, from, sizeof(QChar) * static_cast<std::size_t>(n));
    }
    const QChar* chars() const {
        return big_.isNull() ? reinterpret_cast<const QChar*>(small_) : big_.constData();
    }
    QChar* chars() { return big_.isNull() ? reinterpret_cast<QChar*>(small_) : big_.data(); }
    // Room for n more characters at the end of the text; where they go.
    QChar* grow(qsizetype n) {
        const qsizetype need = size_ + n;
        if (big_.isNull() && need > kSmall) {
            big_.resize(std::max(need, 2 * kSmall));
            copy(big_.data(), reinterpret_cast<const QChar*>(small_), size_);
        } else if (!big_.isNull() && need > big_.size()) {
            big_.resize(std::max(need, std::min(2 * big_.size(), kMaxWindowText)));
        }
        QChar* at = chars() + size_;
        size_ = need;
        return at;
    }

    char16_t small_[kSmall];
    QString big_;         // once the text outgrows small_: its size is the room, size_ the text's
    qsizetype size_ = 0;  // length of the text
};

}  // namespace varnel
