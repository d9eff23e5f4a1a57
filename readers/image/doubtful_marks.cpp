/*
 * Finds the cells of a mark grid whose reading is uncertain, comparing levels with the threshold
 * and, in a one-mark row, the two darkest with each other. The window search runs the cell search
 * on each window of a side and keeps the numbers of those that return something, so the two cannot
 * disagree. Cells are numbered from 1 here, but the grid is asked from 0 and with the position
 * first.
 */
#include "image/doubtful_marks.h"

#include <algorithm>
#include <cstdlib>

#include "text/number.h"

namespace varnel::image {
namespace {

bool decoded(const WindowDef& w, bool back) {
    if (w.kind() == u'D' || w.kind() == u'R') return false;
    if (w.Tip == u"K") return !back;
    return w.Tip == u"T" || w.Tip == u"H" || w.Tip == u"C" || w.Tip == u"M";
}

// A row's cells (line, position) with their levels: its two darkest are in doubt when the
// darker is marked and the other one step lighter.
using Row = std::vector<std::pair<MarkCell, int>>;

void rowInDoubt(Row& row, int t, std::vector<MarkCell>& out) {
    if (row.size() < 2) return;
    std::partial_sort(row.begin(), row.begin() + 2, row.end(),
                      [](const auto& a, const auto& b) { return a.second > b.second; });
    // With t = 7, levels 9 and 8 are in doubt; 9 and 9 are not, nor are 9 and 7.
    if (row[0].second > t && row[0].second - row[1].second == 1) {
        out.push_back(row[0].first);
        out.push_back(row[1].first);
    }
}

std::vector<MarkCell> cellsInDoubt(const WindowDef& w, const MarkGrid& grid, int t) {
    std::vector<MarkCell> out;
    // A spacing of 0 or less would keep the row loops below from ending.
    const int step = std::max(1, w.Araligi);
    const auto level = [&](int line, int position) { return grid.level(position - 1, line - 1); };
    for (int x = w.x1; x <= w.x2; ++x)
        for (int y = w.y1; y <= w.y2; ++y)
            if (std::abs(level(x, y) - t) <= 1) out.push_back({x, y});
    Row row;
    if (w.Tip == u"T") {
        for (int x = w.x1; x <= w.x2; ++x) {
            row.clear();
            for (int y = w.y1; y <= w.y2; y += step) row.push_back({{x, y}, level(x, y)});
            rowInDoubt(row, t, out);
        }
    } else if (w.Tip == u"H") {
        for (int y = w.y1; y <= w.y2; ++y) {
            row.clear();
            for (int x = w.x1; x <= w.x2; x += step) row.push_back({{x, y}, level(x, y)});
            rowInDoubt(row, t, out);
        }
    } else if (w.Tip == u"K") {
        // The whole K window is one row: all its lines compete, and at most one pair comes out.
        for (int x = w.x1; x <= w.x2; ++x)
            for (int y = w.y1; y <= w.y2; y += step) row.push_back({{x, y}, level(x, y)});
        rowInDoubt(row, t, out);
    }
    // A cell both near the threshold and in a row in doubt is told once.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace

int formThreshold(const FormDefinition& form) {
    return textInt16(QStringLiteral("&H") + form.ThresholdHex);
}

std::vector<int> doubtfulWindows(const FormDefinition& form, const MarkGrid& grid, int threshold,
                                 bool back) {
    std::vector<int> out;
    // A FirstBackWindow below 1 means no back-side windows: the front runs to WindowCount and the
    // back's range, 1 to 0, is empty. With 10 windows and FirstBackWindow 8, the front has 1 to 7
    // and the back 8 to 10.
    const int lastFront = form.FirstBackWindow < 1 ? form.WindowCount : form.FirstBackWindow - 1;
    const int first = back ? std::max(1, form.FirstBackWindow) : 1;
    const int last = back ? (form.FirstBackWindow < 1 ? 0 : form.WindowCount) : lastFront;
    for (int i = first; i <= last; ++i) {
        if (!doubtfulCells(form, i, grid, threshold, back).empty()) out.push_back(i);
    }
    return out;
}

std::vector<MarkCell> doubtfulCells(const FormDefinition& form, int window, const MarkGrid& grid,
                                    int threshold, bool back) {
    const WindowDef& w = form.window(window);
    if (!decoded(w, back)) return {};
    return cellsInDoubt(w, grid, threshold);
}

}  // namespace varnel::image
