#pragma once
// Where the texts of a side's windows go: each field's name (with the labels spelt out for
// windows whose bubbles show initials or numbers) beside its window, and the question
// numbers beside the rows, wherever they cover no bubble, mark or other text.

#include <QString>
#include <vector>

#include "sheet/sheet_geometry.h"

namespace varnel::sheet {

struct PlacedText {
    QString text;
    BoxMm box;
    double size = 0;  // type height in millimetres
    bool bold = false;
    bool alignRight = false;
};

std::vector<PlacedText> windowTexts(const SheetGeometry& g, const SheetSide& side);

}  // namespace varnel::sheet
