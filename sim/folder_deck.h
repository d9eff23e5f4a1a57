#pragma once
// The deck that a simulated reader in a program folder serves.

#include <QString>
#include <functional>

#include "sim/deck_feed.h"

namespace varnel::sim {

inline constexpr char16_t kDeckFileName[] = u"sim-deck.txt";

// "sim-deck.txt" of `folder` (found whatever its case), read sheet by sheet as the reader
// feeds them; generated demo sheets when there is none. A bad line ends the tray there, so
// the operator sees the reader's tray-empty question (a deck bad in its first sheet is an
// empty tray). `note` receives the simulator's log lines about the deck; a bad line is also
// told on stderr, after `who`.
DeckFeed folderDeck(const QString& folder, const char* who,
                    const std::function<void(const QString&)>& note);

}  // namespace varnel::sim
