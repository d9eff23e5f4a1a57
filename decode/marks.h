#pragma once
// Darkness levels of one sheet side, by position across and line along the sheet.

#include <QStringView>
#include <array>
#include <cstdint>

namespace varnel {

template <typename Cell, int Positions, int Lines>
class MarkMatrix {
  public:
    static constexpr int kPositions = Positions;
    static constexpr int kLines = Lines;

    // Level of (position, line), both from 0; a cell outside the table reads as 0.
    int level(int position, int line) const {
        if (position < 0 || position >= Positions || line < 0 || line >= Lines) return 0;
        return cells_[static_cast<std::size_t>(line * Positions + position)];
    }
    // Level of a cell known to lie inside the table.
    int at(int position, int line) const {
        return cells_[static_cast<std::size_t>(line * Positions + position)];
    }
    // Writes a cell; a cell outside the table is ignored.
    void set(int position, int line, int value) {
        if (position < 0 || position >= Positions || line < 0 || line >= Lines) return;
        cells_[static_cast<std::size_t>(line * Positions + position)] = static_cast<Cell>(value);
    }
    void clear() { cells_.fill(0); }

    // One contiguous block, position varying fastest: cell (p, l) is element l * Positions + p.
    Cell* data() { return cells_.data(); }
    const Cell* data() const { return cells_.data(); }
    static constexpr std::size_t size() { return static_cast<std::size_t>(Positions) * Lines; }

  private:
    std::array<Cell, static_cast<std::size_t>(Positions) * Lines> cells_{};
};

// The mark grid of one sheet side: the darkness (0-15) of each of 48 positions on each of 155
// reading lines. The readers' common currency: OMR_GetMarks fills it 48 bytes a reading line,
// and any reader that sees the marks itself hands the same grid to the one decode step.
using MarkGrid = MarkMatrix<std::uint8_t, 48, 155>;
// Filled from the text of an SR-410 reader.
using Sr410Marks = MarkMatrix<std::int8_t, 16, 117>;

// Clears the table and fills it from the SR-410 text: the n-th CR-ended piece is line n - 1,
// read as (position, level) character pairs, each its code minus 48.
void fillSr410Marks(Sr410Marks& marks, QStringView text);

}  // namespace varnel
