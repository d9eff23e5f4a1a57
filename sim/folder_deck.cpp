#include "sim/folder_deck.h"

#include <cstdio>

#include "sim/deck_generator.h"
#include "text/folder.h"

namespace varnel::sim {

Deck folderDeck(const QString& folder, const char* who,
                const std::function<void(const QString&)>& note) {
    const QString name = QString::fromUtf16(kDeckFileName);
    if (!folderHasFile(folder, name)) {
        Deck deck = demoDeck();
        note(QStringLiteral("deck generated, %1 sheets").arg(deck.sheets.size()));
        return deck;
    }
    DeckParse parsed = readDeckFile(folderEntry(folder, name));
    if (!parsed.deck) {
        note(QStringLiteral("deck-error ") + parsed.error);
        std::fprintf(stderr, "%s: %s: %s\n", who, qPrintable(name), qPrintable(parsed.error));
        return {};
    }
    note(QStringLiteral("deck %1, %2 sheets").arg(name).arg(parsed.deck->sheets.size()));
    return std::move(*parsed.deck);
}

}  // namespace varnel::sim
