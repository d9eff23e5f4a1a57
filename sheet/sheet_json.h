#pragma once
// The layout file of a sheet (varnel-form --layout): the geometry as one UTF-8 JSON object,
// in millimetres from the page's top left corner. README, "Printing answer sheets", lists
// its fields.

#include <QByteArray>

#include "sheet/sheet_geometry.h"
#include "sheet/sheet_painter.h"

namespace varnel::sheet {

inline constexpr int kLayoutVersion = 1;

QByteArray sheetLayoutJson(const SheetGeometry& g, const SheetTexts& texts);

}  // namespace varnel::sheet
