/*
 * Opens the deck file of a folder, or makes a demo deck when there is none, and logs which it was.
 */
#include "sim/folder_deck.h"

#include <cstdio>

#include "sim/deck_generator.h"
#include "text/folder.h"

namespace varnel::sim {

DeckFeed folderDeck(const QString& folder, const char* who,
                    const std::function<void(const QString&)>& note) {
    const QString name = QString::fromUtf16(kDeckFileName);
    if (!folderHasFile(folder, name)) {
        Deck deck = demoDeck();
        note(QStringLiteral("deck generated, %1 sheets").arg(deck.sheets.size()));
        return DeckFeed(std::move(deck));
    }
    // The feed may report a bad line after this function has returned, so note is copied; who is
    // only a pointer and must outlive the feed.
    DeckFeed feed = DeckFeed::fromFile(folderEntry(folder, name), [=](const QString& error) {
        note(QStringLiteral("deck-error ") + error);
        std::fprintf(stderr, "%s: %s: %s\n", who, qPrintable(name), qPrintable(error));
    });
    if (feed.error().isEmpty()) note(QStringLiteral("deck ") + name);
    return feed;
}

}  // namespace varnel::sim
