#pragma once
// What a simulated Nanhao reader makes of a format script ("Gecici.txt") and of the marks
// of one sheet: the reader-side twin of nanhao/nanhao_script.h. Documented, item by item,
// in sim/omrusb/README.md.

#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace varnel::sim {

inline constexpr int kNanhaoReplyLength = 2976;

struct NanhaoField {
    int line = 0;      // L: start reading line, 1-based
    int position = 0;  // P: start mark position, 1-based
    QChar bubbles;     // D1: where the bubbles of one character run (R, L, U, D)
    bool multiple = false;
    int set = 0;
    int count = 0;  // N: characters of the field
    QChar rows;     // D2: where the next character lies
};

struct NanhaoFormat {
    int threshold = 0;            // a mark is a level above it
    std::map<int, QString> sets;  // set number -> characters, bubble by bubble
    std::vector<NanhaoField> fields;
};

struct NanhaoFormatParse {
    std::optional<NanhaoFormat> format;
    int errorLine = 0;  // 1-based
    QString error;
};

NanhaoFormatParse parseNanhaoScript(const QStringList& lines);

// Level 0..15 of the cell at a 0-based position and line; cells off the sheet read 0.
using SheetLevels = std::function<int(int position, int line)>;

// The reply to the fetch command: a leading "A", then every field's characters in script
// order, then blanks up to 2976 characters.
QString nanhaoSheetReply(const NanhaoFormat& format, const SheetLevels& level);

}  // namespace varnel::sim
