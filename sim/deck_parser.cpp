/*
 * Reads a deck line by line into sheets. line() counts each input line, tells keywords from rows,
 * and changes the set-up, the open sheet or its current side. A "sheet" line closes the sheet
 * before it, which the caller must take before another closes. side_ points into the open sheet
 * and says where rows, marks and strays go. Both overloads of line() end in the same row code; the
 * byte one spares plain rows the conversion to text. After a false return, error() must be read
 * before the next line is passed in, since it uses the current line number.
 */
#include "sim/deck_parser.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "text/cp1254.h"

namespace varnel::sim {

namespace {

// A character of a line read as text or as 1254 bytes (rows hold ASCII only).
char16_t unit(QChar c) {
    return c.unicode();
}
char16_t unit(char c) {
    // Without the cast a signed char above 0x7F would be extended: 0xE7 would become 0xFFE7.
    return static_cast<unsigned char>(c);
}

// Reads a whole number of 0 or more, or gives nullopt. The first character must be a digit, which
// shuts out "+5" although toInt would take it.
template <typename View>
std::optional<int> count(View word) {
    if (word.isEmpty() || unit(word[0]) < u'0' || unit(word[0]) > u'9') return std::nullopt;
    // Plain digits, the usual case, without the locale's number reading.
    int n = 0;
    // Nine digits at most are added up here, since 999999999 still fits an int and a tenth digit
    // might not.
    qsizetype i = 0;
    for (; i < word.size() && i < 9 && unit(word[i]) >= u'0' && unit(word[i]) <= u'9'; ++i)
        n = n * 10 + (unit(word[i]) - u'0');
    if (i == word.size()) return n;
    bool ok = false;
    // Reached by longer words and by words with other characters: "0000000012" gives 12, while
    // "12a" and "2147483648" fail.
    n = word.toInt(&ok, 10);
    if (!ok || n < 0) return std::nullopt;
    return n;
}

qsizetype indexOf(QStringView text, char16_t c) {
    return text.indexOf(QChar(c));
}
qsizetype indexOf(QByteArrayView text, char16_t c) {
    return text.indexOf(static_cast<char>(c));
}

// A row's characters: a level 0..15, a blank for the eye, or neither.
constexpr int kBlank = -2;
constexpr int kNoLevel = -1;
// Indexed by the character itself: '.' and '0' both give 0, 'A' and 'a' both 10, 'F' and 'f' both
// 15. The two special values are negative, so one test in row() parts them from the levels.
constexpr std::array<signed char, 128> kLevels = [] {
    std::array<signed char, 128> t{};
    t.fill(kNoLevel);
    t['.'] = 0;
    for (int d = 0; d < 10; ++d) t[static_cast<std::size_t>('0' + d)] = static_cast<signed char>(d);
    for (int d = 0; d < 6; ++d) {
        t[static_cast<std::size_t>('A' + d)] = static_cast<signed char>(10 + d);
        t[static_cast<std::size_t>('a' + d)] = static_cast<signed char>(10 + d);
    }
    t[' '] = t['\t'] = kBlank;
    return t;
}();

int level(char16_t c) {
    // Text can hold characters past the table's 128 entries; they count as no level.
    return c < kLevels.size() ? kLevels[c] : kNoLevel;
}

bool isKeyword(QStringView word) {
    // Rows begin with a level or a line number; no keyword does.
    if (word.isEmpty() || word[0].isDigit() || word[0] == u'.') return false;
    // The whole word is compared, so a row that starts with a letter level, such as "fa..", is not
    // taken for a keyword.
    static constexpr QStringView kKeywords[] = {
        u"open-fails", u"reset-fails", u"columns-fails", u"device-info", u"sheet",
        u"front",      u"back",        u"lines",         u"barcode",     u"fault",
        u"mark",       u"stray",       u"page"};
    for (const QStringView k : kKeywords)
        if (word == k) return true;
    return false;
}

}  // namespace

QString DeckParser::error() const {
    return QStringLiteral("line %1: %2").arg(lineNo_).arg(error_);
}

// Returns false so that a caller can record the reason and leave in one statement.
bool DeckParser::fail(const QString& why) {
    error_ = why;
    return false;
}

// A closed sheet goes out first; the open one is given only with last set and no closed sheet
// waiting. The swap leaves the source empty, so no sheet is handed out twice.
std::optional<DeckSheet> DeckParser::takeSheet(bool last) {
    std::optional<DeckSheet> out;
    if (done_) {
        out.swap(done_);
    } else if (last && open_) {
        out.swap(open_);
        // side_ pointed into the sheet that has just left.
        side_ = nullptr;
    }
    return out;
}

// Unnumbered rows start again at the first line, and line numbers used on the other side become
// free.
void DeckParser::startSide(DeckSide* side) {
    side_ = side;
    nextLine_ = 0;
    seen_ = {};
}

bool DeckParser::line(QByteArrayView raw) {
    // A row of ASCII is the same as bytes and as text; anything else is read as text.
    unsigned char any = 0;
    // The OR of all bytes stays below 0x80 only if none of them has its top bit set.
    for (const char c : raw) any |= static_cast<unsigned char>(c);
    const bool ascii = any < 0x80;
    // A row needs an open sheet to write to; without one the text overload reports the error. Rows
    // that begin with a letter level also go that way and reach the same row code.
    if (ascii && open_) {
        const QByteArrayView text = raw.trimmed();
        if (!text.isEmpty() && ((text[0] >= '0' && text[0] <= '9') || text[0] == '.')) {
            // The text overload counts its own lines, so the count is raised here only when that
            // call is skipped.
            ++lineNo_;
            return row(text);
        }
    }
    return line(QStringView(fromCp1254(raw)));
}

bool DeckParser::line(QStringView raw) {
    ++lineNo_;
    const QStringView text = raw.trimmed();
    // Empty lines and comments are skipped but have been counted, so error messages match the
    // file's line numbers.
    if (text.isEmpty() || text.startsWith(u'#')) return true;
    const qsizetype blank = text.indexOf(u' ');
    const QStringView word = blank < 0 ? text : text.left(blank);
    // Rows are most of a deck: they take no word apart.
    if (!isKeyword(word)) {
        if (!open_) return fail(QStringLiteral("'%1' before the first sheet").arg(word));
        return row(text);
    }
    // rest keeps the blanks inside a sheet name or barcode; args is for the keywords that take
    // separate values.
    const QString rest = blank < 0 ? QString() : text.mid(blank + 1).trimmed().toString();
    const QStringList args = rest.split(u' ', Qt::SkipEmptyParts);

    if (word == u"open-fails" || word == u"reset-fails" || word == u"columns-fails" ||
        word == u"device-info") {
        // DeckFeed copies the set-up once, after its first sheet, so a later change would not
        // reach it.
        if (anySheet_)
            return fail(word.toString() + QStringLiteral(" belongs before the first sheet"));
        if (args.size() != 1) return fail(word.toString() + QStringLiteral(" takes one value"));
        if (word == u"device-info") {
            bool ok = false;
            const uint v = args[0].toUInt(&ok, 16);
            // toUInt accepts leading zeros without limit; the size test holds the word to eight
            // characters, so "000000001" is refused.
            if (!ok || args[0].size() > 8)
                return fail(QStringLiteral("device-info needs hexadecimal digits"));
            setup_.deviceInfo = v;
            return true;
        }
        const auto n = count(args[0]);
        if (!n) return fail(word.toString() + QStringLiteral(" needs a count"));
        (word == u"open-fails"    ? setup_.openFailures
         : word == u"reset-fails" ? setup_.resetFailures
                                  : setup_.columnFailures) = *n;
        return true;
    }
    if (word == u"sheet") {
        if (open_) {
            // The open sheet moves to done_. If a closed sheet were still waiting there, the swap
            // would bring it into open_ and the reset would destroy it, hence the need to take
            // each sheet in time.
            done_.swap(open_);
            open_.reset();
        }
        anySheet_ = true;
        open_.emplace();
        sheet().name = rest;
        sheet().sourceLine = lineNo_;
        // Comes after emplace(), when the new sheet's address is valid. Rows go to the front even
        // without a "front" line.
        startSide(&sheet().front);
        return true;
    }
    // From here on the keywords use sheet() or side_, which need an open sheet.
    if (!open_) return fail(QStringLiteral("'%1' before the first sheet").arg(word));

    if (word == u"front" || word == u"back") {
        if (!args.isEmpty()) return fail(word.toString() + QStringLiteral(" takes no value"));
        if (word == u"back") {
            // A second emplace() would throw away the rows already read for the back.
            if (sheet().back) return fail(QStringLiteral("the sheet has two back sides"));
            sheet().back.emplace();
            startSide(&*sheet().back);
        } else {
            startSide(&sheet().front);
        }
        return true;
    }
    if (word == u"lines") {
        const auto n = args.size() == 1 ? count(args[0]) : std::nullopt;
        if (!n) return fail(QStringLiteral("lines needs a count"));
        sheet().linesRead = *n;
        return true;
    }
    if (word == u"barcode") {
        sheet().barcode = rest;
        return true;
    }
    if (word == u"mark") return mark(args);
    if (word == u"stray") return stray(args);
    if (word == u"page") return page(args);
    // isKeyword() let only listed words through, and "fault" is the one left.
    return fault(args);
}

// "12:3": line 12, position 3 of the form, as a cell of the side (from 0).
std::optional<std::pair<int, int>> DeckParser::cell(const QString& word) {
    const qsizetype colon = word.indexOf(u':');
    const auto line = count(QStringView(word).left(colon));
    const auto position = count(QStringView(word).mid(colon + 1));
    if (colon < 0 || !line || !position || *line < 1 || *line > DeckSide::kLines || *position < 1 ||
        *position > DeckSide::kPositions)
        return std::nullopt;
    return std::pair{*line - 1, *position - 1};
}

// The list is taken by value because its words are used up from the front. "mark partial 40 3:5
// 3:6" makes two marks of 40 percent, which share m and differ only in their cell.
bool DeckParser::mark(QStringList args) {
    if (args.isEmpty()) return fail(QStringLiteral("mark needs a shape and cells"));
    const QString shape = args.takeFirst();
    DeckMark m;
    if (shape == u"partial") {
        const auto n = args.isEmpty() ? std::nullopt : count(args.takeFirst());
        if (!n || *n < 1 || *n > 100)
            return fail(QStringLiteral("mark partial needs a share of 1 to 100 percent"));
        m.percent = *n;
    } else if (shape == u"tick") {
        m.shape = MarkShape::Tick;
    } else if (shape == u"cross") {
        m.shape = MarkShape::Cross;
    } else if (shape == u"erased") {
        m.shape = MarkShape::Erased;
    } else {
        return fail(QStringLiteral("unknown mark shape '%1'").arg(shape));
    }
    if (args.isEmpty()) return fail(QStringLiteral("mark needs cells (line:position)"));
    for (const QString& word : args) {
        const auto c = cell(word);
        if (!c) return fail(QStringLiteral("'%1' is no cell (line:position)").arg(word));
        m.line = c->first;
        m.position = c->second;
        // A cell holds one shape. Cells added earlier by the same line count too, so "3:5 3:5" is
        // refused.
        if (side_->markAt(m.position, m.line))
            return fail(QStringLiteral("cell %1 has a mark shape already").arg(word));
        side_->marks.push_back(m);
    }
    return true;
}

bool DeckParser::stray(const QStringList& args) {
    if (args.isEmpty()) return fail(QStringLiteral("stray needs points (line:position)"));
    for (const QString& word : args) {
        const qsizetype colon = word.indexOf(u':');
        bool lineOk = false, positionOk = false;
        const double line = word.left(colon).toDouble(&lineOk);
        const double position = word.mid(colon + 1).toDouble(&positionOk);
        // Points may lie between cells, as in "12.5:3", and are stored counted from 1, unlike the
        // cells of a mark.
        if (colon < 0 || !lineOk || !positionOk || line < 0.5 || line > DeckSide::kLines ||
            position < 0.5 || position > DeckSide::kPositions)
            return fail(QStringLiteral("'%1' is no point (line:position)").arg(word));
        side_->strays.push_back({line, position});
    }
    return true;
}

bool DeckParser::page(const QStringList& args) {
    if (args.isEmpty()) return fail(QStringLiteral("page needs a word"));
    PageFaults& p = sheet().page;
    // The words add up: "page cut twice" sets both flags, and repeating a word changes nothing.
    for (const QString& word : args) {
        bool* flag = word == u"blank"         ? &p.blank
                     : word == u"other-form"  ? &p.otherForm
                     : word == u"upside-down" ? &p.upsideDown
                     : word == u"cut"         ? &p.cut
                     : word == u"twice"       ? &p.twice
                                              : nullptr;
        if (!flag) return fail(QStringLiteral("unknown page word '%1'").arg(word));
        *flag = true;
    }
    return true;
}

bool DeckParser::fault(QStringList args) {
    if (sheet().fault.kind != FaultKind::None)
        return fail(QStringLiteral("the sheet has a fault already"));
    if (args.isEmpty()) return fail(QStringLiteral("fault needs a kind"));
    // Filled apart from the sheet and stored only once all words are accepted, so a bad line
    // leaves no half-made fault.
    SheetFault f;
    const QString kind = args.takeFirst();
    if (kind == u"omr") {
        f.kind = FaultKind::OmrStatus;
        bool ok = false;
        if (!args.isEmpty()) f.status = args.first().toUInt(&ok, 16);
        // ok stays false when no status is given, and the || then keeps args.first() from being
        // called on an empty list.
        if (!ok || args.first().size() > 8)
            return fail(QStringLiteral("fault omr needs a hexadecimal status"));
        args.removeFirst();
    } else if (kind == u"serial" || kind == u"nanhao") {
        f.kind = kind == u"serial" ? FaultKind::SerialStatus : FaultKind::NanhaoError;
        if (args.isEmpty()) return fail(QStringLiteral("fault %1 needs a code").arg(kind));
        f.text = args.takeFirst();
    } else if (kind == u"jam") {
        f.kind = FaultKind::Jam;
    } else if (kind == u"silent") {
        f.kind = FaultKind::Silent;
    } else {
        return fail(QStringLiteral("unknown fault '%1'").arg(kind));
    }
    // The remaining words come in pairs of key and value, in either order of keys.
    while (!args.isEmpty()) {
        const QString key = args.takeFirst();
        if (args.isEmpty()) return fail(key + QStringLiteral(" needs a value"));
        const QString value = args.takeFirst();
        // For other kinds of fault "after" falls through to the unknown word error.
        if (key == u"after" && f.kind == FaultKind::OmrStatus) {
            if (value == u"feed")
                f.phase = FaultPhase::Feed;
            else if (value == u"marks")
                f.phase = FaultPhase::Marks;
            else if (value == u"eject")
                f.phase = FaultPhase::Eject;
            else
                return fail(QStringLiteral("after takes feed, marks or eject"));
        } else if (key == u"times") {
            const auto n = count(value);
            if (!n || *n < 1) return fail(QStringLiteral("times needs a count of 1 or more"));
            f.times = *n;
        } else {
            return fail(QStringLiteral("unknown fault word '%1'").arg(key));
        }
    }
    sheet().fault = f;
    return true;
}

template <typename View>
bool DeckParser::row(View text) {
    View levels = text;
    int line = nextLine_;
    const qsizetype colon = indexOf(text, u':');
    if (colon >= 0) {
        const auto n = count(text.first(colon).trimmed());
        if (!n || *n < 1 || *n > DeckSide::kLines)
            return fail(
                QStringLiteral("a row's line number must be 1 to %1").arg(DeckSide::kLines));
        line = *n - 1;
        levels = text.sliced(colon + 1);
    }
    // nextLine_ reaches kLines after the last line, so one more unnumbered row stops here before
    // it can index seen_.
    if (line >= DeckSide::kLines)
        return fail(QStringLiteral("more than %1 rows").arg(DeckSide::kLines));
    if (seen_[static_cast<std::size_t>(line)])
        return fail(QStringLiteral("line %1 of the side is given twice").arg(line + 1));
    seen_[static_cast<std::size_t>(line)] = true;
    // Left unset on purpose: only the first position entries are filled, and setLine gets that
    // count, so a row may be short.
    std::array<std::uint8_t, DeckSide::kPositions> found;
    int position = 0;
    for (qsizetype at = 0; at < levels.size(); ++at) {
        // Only bytes can be compared this way; characters of text are two bytes wide.
        if constexpr (std::is_same_v<View, QByteArrayView>) {
            // Most of a row is white ('.'): eight of them at a time.
            static constexpr std::uint64_t kWhite = 0x2E2E2E2E2E2E2E2EULL;
            std::uint64_t eight = 0;
            // The size tests come before the copy, which would otherwise read past the end. memcpy
            // works at any alignment, and since all eight bytes are equal, byte order does not
            // matter. A block that would overrun the row is left to the single steps, which report
            // it.
            if (levels.size() - at >= 8 && position + 8 <= DeckSide::kPositions &&
                (std::memcpy(&eight, levels.data() + at, 8), eight == kWhite)) {
                std::fill_n(found.begin() + position, 8, std::uint8_t{0});
                position += 8;
                // The loop's own ++at adds the eighth.
                at += 7;
                continue;
            }
        }
        const char16_t c = unit(levels[at]);
        const int v = level(c);
        if (v < 0) {
            // Blanks and tabs take no position, so "..5 ..5" holds six levels.
            if (v == kBlank) continue;
            return fail(QStringLiteral("'%1' is no level digit").arg(QChar(c)));
        }
        // Tested only when a level arrives, so blanks after a full row do no harm.
        if (position >= DeckSide::kPositions)
            return fail(QStringLiteral("a row has more than %1 levels").arg(DeckSide::kPositions));
        found[static_cast<std::size_t>(position++)] = static_cast<std::uint8_t>(v);
    }
    side_->setLine(line, found.data(), position);
    nextLine_ = line + 1;
    return true;
}

}  // namespace varnel::sim
