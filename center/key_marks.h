#pragma once
// The marks of the keys an exam's center holds: 20 bits of a hash of the exam's name and the
// key, as the center's varnel_key_mark computes them. A key whose mark is not in the set has
// certainly not been read; one whose mark is there may have been, and the center is asked.

#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

namespace varnel::center {

inline constexpr int kMarkBits = 20;

quint32 keyMark(const QString& exam, const QString& key);
// A mark as the center writes it: five hex digits.
std::optional<quint32> parseMark(QByteArrayView text);

// Safe to fill on one thread while another asks.
class KeyMarks {
  public:
    KeyMarks();
    void clear();
    void add(quint32 mark);
    bool mayHold(quint32 mark) const;

  private:
    std::unique_ptr<std::atomic<quint64>[]> words_;
};

}  // namespace varnel::center
