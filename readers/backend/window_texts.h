#pragma once
// The texts of the sheet in hand, one per window, numbered from 1 as the windows are. Kept
// from sheet to sheet: a window no decoder ran for keeps its previous text.

#include <QString>
#include <QStringList>
#include <vector>

namespace varnel {

class WindowTexts {
  public:
    // Window i's text; the table grows when i lies beyond it.
    QString& operator[](int i) {
        if (i > count()) texts_.resize(static_cast<std::size_t>(i));
        return texts_[static_cast<std::size_t>(i - 1)];
    }
    // Window i's text, or an empty text for a window never set.
    QString at(int i) const { return i >= 1 && i <= count() ? texts_[idx(i)] : QString(); }
    int count() const { return static_cast<int>(texts_.size()); }
    // Makes room for n windows; texts already held stay.
    void reserveWindows(int n) {
        if (n > count()) texts_.resize(static_cast<std::size_t>(n));
    }
    // The texts of windows 1..n, for the results table.
    QStringList first(int n) const {
        QStringList list;
        list.reserve(n);
        for (int i = 1; i <= n; ++i) list.append(at(i));
        return list;
    }

  private:
    static std::size_t idx(int i) { return static_cast<std::size_t>(i - 1); }
    std::vector<QString> texts_;
};

}  // namespace varnel
