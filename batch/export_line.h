#pragma once
// The fixed-width fields of an exported line, built straight from the UTF-8 texts SQLite
// hands out into the 1254 bytes of the data file.

#include <string>
#include <string_view>

namespace varnel {

// Appends one field: its text in 1254, then blanks up to `size` characters; a longer text
// whole, an empty one as blanks only.
void appendField(std::string& line, std::string_view utf8, int size);

}  // namespace varnel
