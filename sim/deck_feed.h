#pragma once
// The sheets of a deck in the order a simulated reader feeds them: from a deck held in
// memory, or read from a deck file one sheet ahead of the reader, so that opening a deck and
// the memory it takes do not grow with its length.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "sim/deck.h"

namespace varnel::sim {

class DeckFeed {
  public:
    DeckFeed();  // an empty tray
    explicit DeckFeed(Deck deck);
    // A deck file: its set-up and first sheet are read now, every other sheet when the one
    // before it is taken. A bad line is told to `onError` ("line 12: ...") when the feed
    // reaches it; the tray then ends before the sheet it belongs to.
    static DeckFeed fromFile(const QString& path,
                             std::function<void(const QString&)> onError = nullptr);
    DeckFeed(DeckFeed&&) noexcept;
    DeckFeed& operator=(DeckFeed&&) noexcept;
    ~DeckFeed();

    const DeckSetup& setup() const { return setup_; }
    // The sheet at the front of the tray; null once the tray is empty.
    const DeckSheet* front() const { return front_ ? &*front_ : nullptr; }
    // Takes the front sheet out of the tray (an empty one when there is none).
    DeckSheet take();
    // Sheets taken so far: the front sheet is number taken() + 1.
    int taken() const { return taken_; }
    // The first bad line met, empty while the deck has been good.
    const QString& error() const { return error_; }

  private:
    struct File;
    void advance();

    DeckSetup setup_;
    std::optional<DeckSheet> front_;
    std::optional<Deck> held_;  // a deck given whole
    std::size_t heldNext_ = 0;
    std::unique_ptr<File> file_;
    int taken_ = 0;
    QString error_;
};

}  // namespace varnel::sim
