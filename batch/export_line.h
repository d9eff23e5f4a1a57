#pragma once
// The fixed-width fields of an exported line, built straight from the UTF-8 texts SQLite
// hands out into the 1254 bytes of the data file.

#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

// Appends one field: its text in 1254, then blanks up to `size` characters; a longer text
// whole, an empty one as blanks only.
void appendField(std::string& line, std::string_view utf8, int size);

// A sheet's data-file line without CR LF, as the export writes its row: texts[i] in a field
// of sizes[i], `separator` (1254) between fields. `widths` gets each field's byte width.
std::string exportLine(const QStringList& texts, const std::vector<int>& sizes,
                       const std::string& separator, std::vector<int>* widths = nullptr);

}  // namespace varnel
