#pragma once
// Walking the cells of a window row through a mark table. Cells outside the table read as 0;
// a stretch of them is handed over as one run, so a window far larger than the table costs
// no more than the table itself.

namespace varnel {

// Window coordinates (from 1) start, start + step, ... ; count of them.
struct Run {
    long long start = 1;
    long long step = 1;
    long long count = 0;
};

// The cells start, start + step, ... while at most last.
inline Run runTo(long long start, long long last, long long step) {
    return {start, step, last < start ? 0 : (last - start) / step + 1};
}

inline long long floorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
inline long long ceilDiv(long long a, long long b) {
    return -floorDiv(-a, b);
}

enum class Along { Positions, Lines };  // which coordinate varies along the row

// Calls cell(k, level) for the k-th cell inside the table and outside(k, n) for n cells from
// the k-th on that lie outside it, in row order. `fixed` is the other window coordinate.
template <typename Matrix, typename Cell, typename Outside>
void walk(const Matrix& m, Along along, long long fixed, const Run& run, Cell&& cell,
          Outside&& outside) {
    if (run.count <= 0) return;
    const bool positions = along == Along::Positions;
    const long long varyingSize = positions ? Matrix::kPositions : Matrix::kLines;
    const long long fixedSize = positions ? Matrix::kLines : Matrix::kPositions;
    if (fixed < 1 || fixed > fixedSize) {
        outside(0LL, run.count);
        return;
    }
    long long lo = ceilDiv(1 - run.start, run.step);
    long long hi = floorDiv(varyingSize - run.start, run.step);
    if (lo < 0) lo = 0;
    if (hi > run.count - 1) hi = run.count - 1;
    if (lo > hi) {
        outside(0LL, run.count);
        return;
    }
    if (lo > 0) outside(0LL, lo);
    const int f = static_cast<int>(fixed - 1);
    // lo..hi lie inside the table.
    if (positions) {
        for (long long k = lo; k <= hi; ++k)
            cell(k, m.at(static_cast<int>(run.start + k * run.step - 1), f));
    } else {
        for (long long k = lo; k <= hi; ++k)
            cell(k, m.at(f, static_cast<int>(run.start + k * run.step - 1)));
    }
    if (hi < run.count - 1) outside(hi + 1, run.count - 1 - hi);
}

}  // namespace varnel
