/*
 * Looks up cells of a sheet side and turns decks into text and back. Text and files are read by
 * the same loop, which pulls one line at a time, feeds it to a DeckParser and collects the
 * finished sheets; the first fault ends it without a deck. Writing leaves out whatever equals its
 * default, which the reader then fills in again. Cells and marks count from 0 in memory and from 1
 * in the text, so the two directions must shift by the same one.
 */
#include "sim/deck.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

#include "sim/deck_parser.h"
#include "text/line_reader.h"
#include "text/textfile.h"

namespace varnel::sim {

int DeckSide::level(int position, int line) const {
    if (position < 0 || position >= kPositions || line < 0 || line >= kLines) return 0;
    return levels_[static_cast<std::size_t>(line * kPositions + position)];
}

// The first mark wins if a cell has several. The pointer leads into `marks` and is good only until
// that vector changes.
const DeckMark* DeckSide::markAt(int position, int line) const {
    for (const DeckMark& m : marks)
        if (m.position == position && m.line == line) return &m;
    return nullptr;
}

// Searches from the far end, so the first level found decides. `line` is a count and line - 1 the
// index: ink only in line index 1 gives 2, and an empty side gives 0. Marks and strays are not
// looked at.
int DeckSide::usedLines() const {
    for (int line = kLines; line > 0; --line)
        for (int p = 0; p < kPositions; ++p)
            if (level(p, line - 1) > 0) return line;
    return 0;
}

namespace {

void writeSide(QStringList& out, const DeckSide& side) {
    // Indexed by level: "." for 0, up to "F" for 15. A higher level would read past the digits;
    // set() keeps to the range, while setLine() relies on its caller.
    static const char16_t kDigits[] = u".123456789ABCDEF";
    for (int line = 0; line < DeckSide::kLines; ++line) {
        QString row;
        bool any = false;
        for (int p = 0; p < DeckSide::kPositions; ++p) {
            const int v = side.level(p, line);
            any = any || v > 0;
            row += QChar(kDigits[v]);
        }
        // Lines without any level are left out, and the number in front tells where the others
        // belong: index 4 is written as "005: ".
        if (any) out << QStringLiteral("%1: ").arg(line + 1, 3, 10, QChar(u'0')) + row;
    }
    for (const DeckMark& m : side.marks) {
        // In the order of MarkShape, whose value is the index; a new shape needs its word at the
        // same place.
        static const char* const kShapes[] = {"partial", "tick", "cross", "erased"};
        QString line =
            QStringLiteral("mark ") + QString::fromLatin1(kShapes[static_cast<int>(m.shape)]);
        if (m.shape == MarkShape::Partial) line += QStringLiteral(" %1").arg(m.percent);
        out << line + QStringLiteral(" %1:%2").arg(m.line + 1).arg(m.position + 1);
    }
    // No shift by one here, because strays already count from 1 and may be fractions.
    for (const DeckStray& d : side.strays)
        out << QStringLiteral("stray %1:%2").arg(d.line).arg(d.position);
}

QString hex(std::uint32_t v) {
    return QString::number(v, 16).toUpper();
}

// `nextLine` gives the next line, or nothing at the end; an empty line is still a line and does
// not stop the loop.
template <typename Lines>
DeckParse parseLines(Lines&& nextLine) {
    DeckParser parser;
    Deck deck;
    DeckParse out;
    while (const std::optional<QString> line = nextLine()) {
        if (!parser.line(*line)) {
            out.errorLine = parser.lineNumber();
            out.error = parser.error();
            return out;
        }
        if (auto sheet = parser.takeSheet()) deck.sheets.push_back(std::move(*sheet));
    }
    // No further line follows the last sheet to close it, so the parser is asked for it
    // explicitly; without this the deck would lose its last sheet.
    if (auto sheet = parser.takeSheet(true)) deck.sheets.push_back(std::move(*sheet));
    deck.setup = parser.setup();
    out.deck = std::move(deck);
    return out;
}

}  // namespace

QString pageWords(const PageFaults& p) {
    QStringList words;
    if (p.blank) words << QStringLiteral("blank");
    if (p.otherForm) words << QStringLiteral("other-form");
    if (p.upsideDown) words << QStringLiteral("upside-down");
    if (p.cut) words << QStringLiteral("cut");
    if (p.twice) words << QStringLiteral("twice");
    return words.join(u' ');
}

DeckParse parseDeck(const QString& text) {
    const QStringList lines = splitTextLines(text);
    qsizetype next = 0;
    return parseLines([&]() -> std::optional<QString> {
        if (next >= lines.size()) return std::nullopt;
        return lines[next++];
    });
}

DeckParse readDeckFile(const QString& path) {
    TextLineReader reader;
    DeckParse out;
    if (reader.open(path)) out = parseLines([&] { return reader.next(); });
    // A read error in mid-file looks like the end of the text and would pass for a shorter deck,
    // so failed() is asked after parsing. A file that did not open has neither deck nor error line
    // and also ends below, while a fault in the text keeps its own message.
    if (!reader.failed() && (out.deck || out.errorLine > 0)) return out;
    DeckParse failed;
    failed.error = QStringLiteral("cannot read the deck ") + path;
    return failed;
}

QString writeDeck(const Deck& deck) {
    QStringList out;
    out << QStringLiteral("# sheet deck: levels 0-F by position (across) for each line (down)");
    const DeckSetup& s = deck.setup;
    if (s.openFailures) out << QStringLiteral("open-fails %1").arg(s.openFailures);
    if (s.resetFailures) out << QStringLiteral("reset-fails %1").arg(s.resetFailures);
    if (s.columnFailures) out << QStringLiteral("columns-fails %1").arg(s.columnFailures);
    if (s.deviceInfo != DeckSetup{}.deviceInfo)
        out << QStringLiteral("device-info ") + hex(s.deviceInfo);
    for (const DeckSheet& sheet : deck.sheets) {
        out << QString();
        out << (sheet.name.isEmpty() ? QStringLiteral("sheet")
                                     : QStringLiteral("sheet ") + sheet.name);
        if (sheet.linesRead) out << QStringLiteral("lines %1").arg(*sheet.linesRead);
        if (!sheet.barcode.isEmpty()) out << QStringLiteral("barcode ") + sheet.barcode;
        if (sheet.page.any()) out << QStringLiteral("page ") + pageWords(sheet.page);
        const SheetFault& f = sheet.fault;
        if (f.kind != FaultKind::None) {
            QString line = QStringLiteral("fault ");
            switch (f.kind) {
                case FaultKind::OmrStatus:
                    line += QStringLiteral("omr ") + hex(f.status);
                    break;
                case FaultKind::SerialStatus:
                    line += QStringLiteral("serial ") + f.text;
                    break;
                case FaultKind::NanhaoError:
                    line += QStringLiteral("nanhao ") + f.text;
                    break;
                case FaultKind::Jam:
                    line += QStringLiteral("jam");
                    break;
                case FaultKind::Silent:
                    line += QStringLiteral("silent");
                    break;
                case FaultKind::None:
                    break;
            }
            // Only an OMR status has a phase, and Feed is the default and goes unwritten. Status
            // 0x40110001 after the marks, reported twice, gives "fault omr 40110001 after marks
            // times 2".
            if (f.kind == FaultKind::OmrStatus && f.phase != FaultPhase::Feed)
                line += f.phase == FaultPhase::Marks ? QStringLiteral(" after marks")
                                                     : QStringLiteral(" after eject");
            if (f.times != 1) line += QStringLiteral(" times %1").arg(f.times);
            out << line;
        }
        out << QStringLiteral("front");
        writeSide(out, sheet.front);
        // "back" is written even for an empty back side, since a sheet with a blank back and one
        // without a back are not equal.
        if (sheet.back) {
            out << QStringLiteral("back");
            writeSide(out, *sheet.back);
        }
    }
    return out.join(u'\n') + u'\n';
}

bool writeDeckFile(const QString& path, const Deck& deck) {
    // The text is split again because writeTextLines takes lines, not one string.
    return writeTextLines(path, splitTextLines(writeDeck(deck)));
}

}  // namespace varnel::sim
