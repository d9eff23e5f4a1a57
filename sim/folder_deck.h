#pragma once
// The deck that a simulated reader in a program folder serves.

#include <QString>
#include <functional>

#include "sim/deck.h"

namespace varnel::sim {

inline constexpr char16_t kDeckFileName[] = u"sim-deck.txt";

// "sim-deck.txt" of `folder` (found whatever its case); generated demo sheets when there is
// none; an empty tray when it is bad, so the operator sees the reader's tray-empty question.
// `note` receives one line for the simulator's log; a bad deck is also told on stderr,
// after `who`.
Deck folderDeck(const QString& folder, const char* who,
                const std::function<void(const QString&)>& note);

}  // namespace varnel::sim
