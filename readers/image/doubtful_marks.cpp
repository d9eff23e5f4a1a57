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

// Two darkest of a row: doubtful when the darker is marked and the other one step lighter.
bool rowInDoubt(const std::vector<int>& levels, int t) {
    if (levels.size() < 2) return false;
    std::vector<int> sorted = levels;
    std::partial_sort(sorted.begin(), sorted.begin() + 2, sorted.end(), std::greater<int>());
    return sorted[0] > t && sorted[0] - sorted[1] == 1;
}

bool windowInDoubt(const WindowDef& w, const MarkGrid& grid, int t) {
    const int step = std::max(1, w.Araligi);
    const auto level = [&](int line, int position) { return grid.level(position - 1, line - 1); };
    for (int x = w.x1; x <= w.x2; ++x)
        for (int y = w.y1; y <= w.y2; ++y)
            if (std::abs(level(x, y) - t) <= 1) return true;
    std::vector<int> row;
    if (w.Tip == u"T") {
        for (int x = w.x1; x <= w.x2; ++x) {
            row.clear();
            for (int y = w.y1; y <= w.y2; y += step) row.push_back(level(x, y));
            if (rowInDoubt(row, t)) return true;
        }
    } else if (w.Tip == u"H") {
        for (int y = w.y1; y <= w.y2; ++y) {
            row.clear();
            for (int x = w.x1; x <= w.x2; x += step) row.push_back(level(x, y));
            if (rowInDoubt(row, t)) return true;
        }
    } else if (w.Tip == u"K") {
        for (int x = w.x1; x <= w.x2; ++x)
            for (int y = w.y1; y <= w.y2; y += step) row.push_back(level(x, y));
        return rowInDoubt(row, t);
    }
    return false;
}

}  // namespace

int formThreshold(const FormDefinition& form) {
    return textInt16(QStringLiteral("&H") + form.ThresholdHex);
}

std::vector<int> doubtfulWindows(const FormDefinition& form, const MarkGrid& grid, int threshold,
                                 bool back) {
    std::vector<int> out;
    const int lastFront = form.FirstBackWindow < 1 ? form.WindowCount : form.FirstBackWindow - 1;
    const int first = back ? std::max(1, form.FirstBackWindow) : 1;
    const int last = back ? (form.FirstBackWindow < 1 ? 0 : form.WindowCount) : lastFront;
    for (int i = first; i <= last; ++i) {
        const WindowDef& w = form.window(i);
        if (decoded(w, back) && windowInDoubt(w, grid, threshold)) out.push_back(i);
    }
    return out;
}

}  // namespace varnel::image
