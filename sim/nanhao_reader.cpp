/*
 * Plays a reader that is told by a script where to look and answers each sheet with one line of
 * characters. parseNanhaoScript checks the script line by line and builds a format: a threshold,
 * numbered character sets and fields. nanhaoSheetReply then walks those fields over the levels of
 * a sheet and gives one character per row. The format is handed out only when the whole script was
 * good.
 */
#include "sim/nanhao_reader.h"

#include <algorithm>

namespace varnel::sim {
namespace {

std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

bool isDirection(const QString& s) {
    return s.size() == 1 && QStringLiteral("RLUD").contains(s[0]);
}

// Steps of one direction letter as (lines, positions).
std::pair<int, int> step(QChar d) {
    switch (d.unicode()) {
        case u'R':
            return {1, 0};
        case u'L':
            return {-1, 0};
        case u'U':
            return {0, 1};
        default:
            return {0, -1};  // D
    }
}

}  // namespace

NanhaoFormatParse parseNanhaoScript(const QStringList& lines) {
    NanhaoFormatParse result;
    NanhaoFormat format;
    // The flags hold the order: B first, then one G and the D lines in either order, then T A,
    // then F lines.
    bool begun = false, threshold = false, fields = false;
    auto fail = [&](int n, const QString& why) {
        result.errorLine = n;
        result.error = QStringLiteral("line %1: %2").arg(n).arg(why);
        return result;
    };
    for (int n = 1; n <= lines.size(); ++n) {
        const QString& line = lines[n - 1];
        if (!line.endsWith(u'/')) return fail(n, QStringLiteral("no closing '/'"));
        const QString body = line.left(line.size() - 1);
        if (!begun) {
            if (body != u"B") return fail(n, QStringLiteral("the script must begin with B/"));
            begun = true;
            continue;
        }
        if (body.startsWith(u"G ")) {
            const QStringList items = body.split(u' ');
            std::optional<int> t = items.size() == 5 ? wholeNumber(items[2]) : std::nullopt;
            if (threshold || !t || fields) return fail(n, QStringLiteral("bad G line"));
            format.threshold = *t;
            threshold = true;
        } else if (body.startsWith(u"D ")) {
            // "D nn characters": the characters may hold blanks, so cut after the number.
            const qsizetype space = body.indexOf(u' ', 2);
            // "D 12 AB C" gives set 12 the characters "AB C".
            const std::optional<int> k =
                space < 0 ? std::nullopt : wholeNumber(body.mid(2, space - 2));
            if (!k || fields || format.sets.count(*k)) return fail(n, QStringLiteral("bad D line"));
            format.sets[*k] = body.mid(space + 1);
        } else if (body == u"T A") {
            if (!threshold || fields) return fail(n, QStringLiteral("T A/ out of place"));
            fields = true;
        } else if (body.startsWith(u"F ")) {
            const QStringList items = body.split(u' ');
            if (!fields || items.size() != 8 || !items[1].startsWith(u'0'))
                return fail(n, QStringLiteral("bad F line"));
            const auto L = wholeNumber(items[1].mid(1)), P = wholeNumber(items[2]),
                       S = wholeNumber(items[5]), N = wholeNumber(items[6]);
            const bool modeOk = items[4] == u"S" || items[4] == u"M";
            if (!L || !P || !S || !N || !modeOk || !isDirection(items[3]) || !isDirection(items[7]))
                return fail(n, QStringLiteral("bad F line"));
            // A negative count, from a window whose last position lies before its first, gives
            // no characters, as the program cuts none.
            format.fields.push_back(
                {*L, *P, items[3][0], items[4] == u"M", *S, std::max(*N, 0), items[7][0]});
        } else {
            return fail(n, QStringLiteral("unknown line"));
        }
    }
    if (!fields) return fail(static_cast<int>(lines.size()), QStringLiteral("no T A/ line"));
    result.format = std::move(format);
    return result;
}

QString nanhaoSheetReply(const NanhaoFormat& format, const SheetLevels& level) {
    QString reply(QStringLiteral("A"));
    for (const NanhaoField& f : format.fields) {
        if (reply.size() >= kNanhaoReplyLength) break;  // the rest would be cut off
        const auto set = format.sets.find(f.set);
        const QString chars = set == format.sets.end() ? QString() : set->second;
        const auto [bubbleLines, bubblePositions] = step(f.bubbles);
        const auto [rowLines, rowPositions] = step(f.rows);
        // The reply begins with "A" and its whole length is fixed, so rows stop once it is full.
        for (int r = 0; r < f.count && reply.size() < kNanhaoReplyLength; ++r) {
            QChar out = u'.';
            int marks = 0;
            for (int k = 0; k < chars.size(); ++k) {
                const int line = f.line + r * rowLines + k * bubbleLines;
                const int position = f.position + r * rowPositions + k * bubblePositions;
                // Steps to the left or down can leave the sheet; such a cell counts as unmarked,
                // and level is never asked for an index below 0.
                if (line < 1 || position < 1) continue;
                // A level equal to the threshold is no mark.
                if (level(position - 1, line - 1) <= format.threshold) continue;
                if (++marks == 1) out = chars[k];
            }
            // No mark gives '.'. Two or more give '>' unless the field allows several, in which
            // case the first marked character of the set stands.
            if (marks > 1 && !f.multiple) out = u'>';
            reply.append(out);
        }
    }
    if (reply.size() < kNanhaoReplyLength)
        reply.append(QString(kNanhaoReplyLength - reply.size(), u' '));
    return reply.left(kNanhaoReplyLength);
}

}  // namespace varnel::sim
