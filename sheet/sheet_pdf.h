#pragma once
// The printable sheet as a PDF (Qt's PDF writer, the type embedded): one page a side, a
// two-sided form's back on page 2, and the scale check page last when asked for. The same
// form and texts give the same bytes, apart from the creation date, which is taken from
// `creationTime` (seconds since 1970, UTC) when given. Qt's writer lays out the embedded
// font through hashes, so a program that wants the same bytes every run calls
// QHashSeed::setDeterministicGlobalSeed() first in main().

#include <QByteArray>
#include <optional>

#include "sheet/sheet_geometry.h"
#include "sheet/sheet_painter.h"

namespace varnel::sheet {

QByteArray sheetPdf(const SheetGeometry& g, const SheetTexts& texts, bool scaleCheck,
                    std::optional<qint64> creationTime = std::nullopt);

// SOURCE_DATE_EPOCH of the environment, when it holds a number of seconds.
std::optional<qint64> sourceDateEpoch();

}  // namespace varnel::sheet
