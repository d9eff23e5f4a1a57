/*
 * Predicts how many characters each window takes in an exported line, adds these widths up into
 * start positions, and checks a data line against the result. lineLayout calls exportedWidth for
 * the windows in form order, and lineMismatch compares a line with what it built. A layout fits
 * one form and one separator, so a change of either calls for a new one.
 */
#include "report/line_layout.h"

#include <algorithm>

#include "text/number.h"

namespace varnel::report {

namespace {

// Characters of the text the decoders give a window, before any label mapping.
int decodedWidth(const WindowDef& w) {
    const int lines = std::max(0, w.x2 - w.x1 + 1);
    const int positions = std::max(0, w.y2 - w.y1 + 1);
    const int step = std::max(1, w.Araligi);
    const int fill = w.y1 == w.y2 ? w.x2 - w.x1 : w.y2 - w.y1;  // the several-mark decoders' fill
    if (w.Tip == u"T") return lines;
    if (w.Tip == u"H") return positions;
    if (w.Tip == u"K") return 1;
    // With one line, y1 = 1, y2 = 10 and step 3, fill is 9 and the positions give 12 / 3 = 4, so 9
    // wins.
    if (w.Tip == u"C")
        return std::max(fill, lines * (w.y1 == w.y2 ? 1 : (positions + step - 1) / step));
    if (w.Tip == u"M") return std::max({1, fill, lines * positions});
    return 0;
}

// For "AB~CDE~" the split gives "AB", "CDE" and an empty tail, so the result is 3; labels past the
// 29th do not count.
int longestLabel(const QString& Cozx) {
    QStringList labels = Cozx.split(u'~');
    labels.removeLast();  // the text after the last "~" is no label
    qsizetype longest = 0;
    for (qsizetype k = 0; k < std::min<qsizetype>(labels.size(), 29); ++k)
        longest = std::max(longest, labels[k].size());
    return static_cast<int>(longest);
}

}  // namespace

int exportedWidth(const WindowDef& window) {
    const int field = std::max(0, static_cast<int>(textInt16(window.FieldSize)));
    const QChar kind = window.kind();
    int text = decodedWidth(window);
    if (kind == u'D' || kind == u'R') text = window.OutWidth;  // typed values fitted to it
    // The order matters: labels multiply the fitted width of typed values too, while "N" below
    // replaces whatever was computed.
    if (window.Cozx.contains(u'~')) text *= longestLabel(window.Cozx);
    if (kind == u'N') text = 3;
    return std::max(field, text);
}

LineLayout lineLayout(const FormDefinition& form, const QString& separator) {
    LineLayout layout;
    layout.separator = separator;
    int at = 0;
    for (int i = 1; i <= form.WindowCount; ++i) {
        if (i > 1) at += static_cast<int>(separator.size());
        const int width = exportedWidth(form.window(i));
        layout.start.push_back(at);
        layout.width.push_back(width);
        at += width;
    }
    layout.length = at;
    return layout;
}

std::optional<QString> lineMismatch(const LineLayout& layout, QStringView line) {
    // Checked first, so the separator positions below lie inside the line.
    if (line.size() != layout.length)
        return QStringLiteral("%1 karakter; bu formun satırı %2 karakter")
            .arg(line.size())
            .arg(layout.length);
    if (layout.separator.isEmpty()) return std::nullopt;
    for (std::size_t i = 1; i < layout.start.size(); ++i) {
        const qsizetype at = layout.start[i] - layout.separator.size();
        if (line.mid(at, layout.separator.size()) != layout.separator)
            return QStringLiteral("%1. alandan sonra ayraç \"%2\" yok")
                .arg(i)
                .arg(layout.separator);
    }
    return std::nullopt;
}

}  // namespace varnel::report
