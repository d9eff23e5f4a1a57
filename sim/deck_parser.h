#pragma once
// Reads deck lines one at a time: the set-up first, then each sheet as soon as the line that
// follows it shows that it is complete. A deck of any length costs one sheet's memory.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>
#include <utility>

#include "sim/deck.h"

namespace varnel::sim {

class DeckParser {
  public:
    // The deck's next line; false on a bad line, which error() then names.
    bool line(QStringView raw);
    // The same for a line of the file's bytes (1254): rows, most of a deck, are read without
    // being made text first.
    bool line(QByteArrayView raw);
    // A sheet the lines so far completed, taken out of the parser; at the end of the deck
    // (`last`) also the sheet still open.
    std::optional<DeckSheet> takeSheet(bool last = false);
    // A sheet is complete and waits to be taken: a cheap look for after every line, where
    // takeSheet would build (and clear) a whole sheet's worth of result.
    bool sheetDone() const { return done_.has_value(); }

    const DeckSetup& setup() const { return setup_; }
    int lineNumber() const { return lineNo_; }
    // "line 12: ..." after a bad line.
    QString error() const;

  private:
    bool fail(const QString& why);
    bool fault(QStringList args);
    bool mark(QStringList args);
    bool stray(const QStringList& args);
    bool page(const QStringList& args);
    static std::optional<std::pair<int, int>> cell(const QString& word);
    template <typename View>
    bool row(View text);
    void startSide(DeckSide* side);
    DeckSheet& sheet() { return *open_; }

    DeckSetup setup_;
    std::optional<DeckSheet> done_;  // complete, not yet taken
    std::optional<DeckSheet> open_;  // the sheet the lines go to
    bool anySheet_ = false;
    DeckSide* side_ = nullptr;
    int nextLine_ = 0;
    std::array<bool, DeckSide::kLines> seen_{};
    int lineNo_ = 0;
    QString error_;
};

}  // namespace varnel::sim
