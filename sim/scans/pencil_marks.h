#pragma once
// A student's pencil on a printed sheet: the marks of a deck side drawn over the page, in a
// painter whose units are millimetres. A cell's level is the pencil's darkness (0 white,
// 15 black); a fill has a ragged edge, and the side's mark shapes make partial fills, ticks,
// crosses and an eraser's smudge. Cells outside the sheet's grid are left out.

#include <QPainter>
#include <cstdint>

#include "sheet/sheet_geometry.h"
#include "sim/deck.h"

namespace varnel::scans {

void drawPencilMarks(QPainter& painter, const sheet::SheetGeometry& g, const sim::DeckSide& side,
                     std::uint32_t seed);

// The grey of a pencil of level `level`: 255 for 0, 0 for 15.
int pencilGrey(int level);

}  // namespace varnel::scans
