#pragma once
// When a decoder reverses its set and its text: by the form's direction (R), the
// double-sided paper option (P) and the window's direction digit (D).

#include <QString>
#include <string_view>

#include "decode/decoders.h"

namespace varnel {

// The direction digits for which the reversal happens, for each combination of R and P.
struct Reversal {
    std::string_view reversedDoubleSided;  // R and P
    std::string_view reversedSingleSided;  // R and not P
    std::string_view straight;             // not R
};

inline bool reverses(const Reversal& rule, const DecodeOptions& o, const QString& D) {
    const std::string_view digits = !o.reversed          ? rule.straight
                                    : o.doubleSidedPaper ? rule.reversedDoubleSided
                                                         : rule.reversedSingleSided;
    if (D.size() != 1) return false;
    const char16_t d = D.front().unicode();
    for (char c : digits)
        if (d == static_cast<char16_t>(c)) return true;
    return false;
}

}  // namespace varnel
