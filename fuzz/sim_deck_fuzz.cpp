// Any text as a deck: the parser accepts it or names a line, and never crashes.
#include <cstddef>
#include <cstdint>

#include "sim/deck.h"
#include "text/cp1254.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const varnel::sim::DeckParse parsed = varnel::sim::parseDeck(varnel::fromCp1254(bytes));
    if (parsed.deck) {
        const varnel::sim::DeckParse again =
            varnel::sim::parseDeck(varnel::sim::writeDeck(*parsed.deck));
        if (!again.deck || !(*again.deck == *parsed.deck)) __builtin_trap();
    }
    return 0;
}
