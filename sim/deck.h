#pragma once
// The sheet deck: the sheets in a simulated reader's input tray, as plain text a person can
// read and write. The format is described in sim/DECK.md. The model knows nothing of any
// reader library, so every simulated reader can serve it.

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace varnel::sim {

// How a mark looks on a scanned page; a dedicated reader sees only the cell's level. The
// simulated scanner draws the cell's level as a pencil fill of its whole bubble, unless the
// side gives the mark another shape.
enum class MarkShape {
    Partial,  // `percent` of the bubble's area filled
    Tick,     // a tick instead of a fill
    Cross,    // a cross instead of a fill
    Erased,   // the smudge an eraser leaves (give the cell a faint level, 2 or 3)
};

struct DeckMark {
    int position = 0;  // from 0, as DeckSide counts
    int line = 0;
    MarkShape shape = MarkShape::Partial;
    int percent = 100;  // Partial only

    friend bool operator==(const DeckMark&, const DeckMark&) = default;
};

// A pencil dot on the page at a line and position of the form (from 1), which may lie
// between two: 20.5 is halfway between lines 20 and 21, outside every bubble.
struct DeckStray {
    double line = 0;
    double position = 0;

    friend bool operator==(const DeckStray&, const DeckStray&) = default;
};

// Darkness levels 0..15 of one sheet side, by position across (0..47) and line along
// (0..154) the sheet; for the simulated scanner also the shapes of its marks and its stray
// dots.
class DeckSide {
  public:
    static constexpr int kPositions = 48;
    static constexpr int kLines = 155;

    int level(int position, int line) const;
    // A cell outside the side is ignored; levels are kept to 0..15.
    void set(int position, int line, int level) {
        if (position < 0 || position >= kPositions || line < 0 || line >= kLines) return;
        levels_[static_cast<std::size_t>(line * kPositions + position)] =
            static_cast<std::uint8_t>(level < 0    ? 0
                                      : level > 15 ? 15
                                                   : level);
    }
    // Line `line`'s levels from position 0, `count` of them (0..15 each, at most kPositions).
    void setLine(int line, const std::uint8_t* levels, int count) {
        if (line < 0 || line >= kLines || count < 0 || count > kPositions) return;
        std::copy_n(levels, count, levels_.begin() + line * kPositions);
    }
    // One past the last line that holds a level above 0.
    int usedLines() const;
    // Position fastest: cell (p, l) is element l * kPositions + p.
    const std::uint8_t* data() const { return levels_.data(); }

    std::vector<DeckMark> marks;
    std::vector<DeckStray> strays;
    // The shape of the mark of a cell; nothing for a plain fill.
    const DeckMark* markAt(int position, int line) const;

    friend bool operator==(const DeckSide&, const DeckSide&) = default;

  private:
    // On the heap: a sheet passes from the deck file to the reader by moves, which would
    // otherwise copy both sides every time.
    std::vector<std::uint8_t> levels_ =
        std::vector<std::uint8_t>(static_cast<std::size_t>(kPositions) * kLines);
};

enum class FaultKind {
    None,
    OmrStatus,     // an OMRAPI status number
    SerialStatus,  // a status text of the serial reader
    NanhaoError,   // a Nanhao error code (two characters)
    Jam,           // the sheet jams in the reader
    Silent,        // the reader never answers for this sheet
};

// When an OMRAPI status is reported: after the feed, after the front side's marks, or
// after the eject.
enum class FaultPhase { Feed, Marks, Eject };

struct SheetFault {
    FaultKind kind = FaultKind::None;
    std::uint32_t status = 0;  // OmrStatus
    QString text;              // SerialStatus, NanhaoError
    FaultPhase phase = FaultPhase::Feed;
    int times = 1;  // how many feeds of this sheet report it

    friend bool operator==(const SheetFault&, const SheetFault&) = default;
};

// What the simulated scanner makes of a sheet besides its marks: pages a reader of images
// must not read as they are.
struct PageFaults {
    bool blank = false;       // an empty page: nothing printed on it
    bool otherForm = false;   // printed from another form (its QR code names that form)
    bool upsideDown = false;  // fed the wrong way round: the page is turned by 180 degrees
    bool cut = false;         // only the top half of the page
    bool twice = false;       // the page comes twice, one after the other

    bool any() const { return blank || otherForm || upsideDown || cut || twice; }
    friend bool operator==(const PageFaults&, const PageFaults&) = default;
};

// The page faults in the deck's words: "upside-down twice"; empty for none.
QString pageWords(const PageFaults& page);

struct DeckSheet {
    QString name;  // optional label after "sheet"
    DeckSide front;
    std::optional<DeckSide> back;
    // The reading-line count the reader reports; empty: the count it was asked for.
    std::optional<int> linesRead;
    SheetFault fault;
    QString barcode;
    PageFaults page;
    int sourceLine = 0;  // line of its "sheet" keyword in the deck file, 0 when generated

    friend bool operator==(const DeckSheet& a, const DeckSheet& b) {
        return a.name == b.name && a.front == b.front && a.back == b.back &&
               a.linesRead == b.linesRead && a.fault == b.fault && a.barcode == b.barcode &&
               a.page == b.page;
    }
};

// Faults of the reader's set-up, for the whole deck.
struct DeckSetup {
    int openFailures = 0;    // the first N opens fail
    int resetFailures = 0;   // the first N resets fail
    int columnFailures = 0;  // the first N column settings fail
    std::uint32_t deviceInfo = 0x120;

    friend bool operator==(const DeckSetup&, const DeckSetup&) = default;
};

struct Deck {
    DeckSetup setup;
    std::vector<DeckSheet> sheets;

    friend bool operator==(const Deck&, const Deck&) = default;
};

struct DeckParse {
    std::optional<Deck> deck;
    int errorLine = 0;  // 1-based line of the first fault
    QString error;      // "line 12: ..." when deck is empty
};

DeckParse parseDeck(const QString& text);
// Reads a deck file (1254 text); a missing file is an error at line 0.
DeckParse readDeckFile(const QString& path);

// The deck as text that parseDeck reads back to the same deck.
QString writeDeck(const Deck& deck);
bool writeDeckFile(const QString& path, const Deck& deck);

}  // namespace varnel::sim
