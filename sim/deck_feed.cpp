/*
 * Keeps one sheet ready in front_ and refills it after each take(). advance() gets the next sheet
 * either from the deck held in memory or from a file, whose lines go through DeckParser until a
 * sheet is complete. A read or parse failure sets error_, tells the listener and ends the file,
 * and front_ stays empty.
 */
#include "sim/deck_feed.h"

#include "sim/deck_parser.h"
#include "text/line_reader.h"

namespace varnel::sim {

struct DeckFeed::File {
    TextLineReader lines;
    DeckParser parser;
    std::function<void(const QString&)> onError;
    bool ended = false;
};

DeckFeed::DeckFeed() = default;
DeckFeed::DeckFeed(DeckFeed&&) noexcept = default;
DeckFeed& DeckFeed::operator=(DeckFeed&&) noexcept = default;
DeckFeed::~DeckFeed() = default;

// setup_ is declared before held_, so the set-up is copied before the deck is moved away.
DeckFeed::DeckFeed(Deck deck) : setup_(deck.setup), held_(std::move(deck)) {
    advance();
}

DeckFeed DeckFeed::fromFile(const QString& path, std::function<void(const QString&)> onError) {
    DeckFeed feed;
    feed.file_ = std::make_unique<File>();
    feed.file_->onError = std::move(onError);
    if (!feed.file_->lines.open(path)) {
        feed.file_->ended = true;
        feed.error_ = QStringLiteral("cannot read the deck ") + path;
        if (feed.file_->onError) feed.file_->onError(feed.error_);
        return feed;
    }
    feed.advance();
    // The set-up stands before the first sheet, so it is complete now; a deck bad before its
    // second sheet is refused whole.
    if (feed.error_.isEmpty()) feed.setup_ = feed.file_->parser.setup();
    return feed;
}

DeckSheet DeckFeed::take() {
    if (!front_) return {};
    DeckSheet sheet = std::move(*front_);
    front_.reset();
    ++taken_;
    advance();
    return sheet;
}

// Brings the next sheet to the front of the tray.
void DeckFeed::advance() {
    if (held_) {
        // Each held sheet is moved out once; past the last one front_ is left empty.
        if (heldNext_ < held_->sheets.size()) front_ = std::move(held_->sheets[heldNext_++]);
        return;
    }
    if (!file_ || file_->ended) return;
    File& f = *file_;
    while (const std::optional<QByteArrayView> line = f.lines.nextBytes()) {
        if (!f.parser.line(*line)) {
            f.ended = true;
            error_ = f.parser.error();
            if (f.onError) f.onError(error_);
            return;
        }
        // A sheet is complete only when the next "sheet" line has been read.
        if (f.parser.sheetDone()) {
            front_ = f.parser.takeSheet();
            return;
        }
    }
    f.ended = true;
    if (f.lines.failed()) {
        error_ =
            QStringLiteral("line %1: the deck could not be read on").arg(f.parser.lineNumber() + 1);
        if (f.onError) f.onError(error_);
        return;
    }
    // No "sheet" line follows the last sheet, so the one still open is asked for; a file without
    // sheets gives none.
    front_ = f.parser.takeSheet(true);
}

}  // namespace varnel::sim
