/*
 * Turns a sheet's texts into one fixed-width line: exportLine walks the field sizes and
 * appendField converts and pads each text. Padding counts characters, while the reported widths
 * count bytes.
 */
#include "batch/export_line.h"

#include <QByteArray>
#include <QString>
#include <algorithm>

#include "text/cp1254.h"

namespace varnel {

void appendField(std::string& line, std::string_view utf8, int size) {
    // Correct as a character count only for ASCII; the other branch counts again after decoding.
    auto characters = static_cast<qsizetype>(utf8.size());
    // Window texts are nearly always ASCII, whose UTF-8 bytes are already the 1254 bytes.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; })) {
        line.append(utf8);
    } else {
        const QString text = QString::fromUtf8(utf8.data(), characters);
        const QByteArray bytes = toCp1254(text);
        line.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        // A character outside the basic plane takes two UTF-16 units, so its low surrogate is left
        // out to count it once.
        characters = text.size() - std::count_if(text.begin(), text.end(),
                                                 [](QChar c) { return c.isLowSurrogate(); });
    }
    if (characters < size) line.append(static_cast<std::size_t>(size - characters), ' ');
}

std::string exportLine(const QStringList& texts, const std::vector<int>& sizes,
                       const std::string& separator, std::vector<int>* widths) {
    std::string line;
    if (widths) widths->clear();
    // The sizes decide how many fields there are: a missing text becomes blanks, and surplus texts
    // are dropped.
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (i > 0) line += separator;
        const std::size_t start = line.size();
        const QByteArray utf8 = texts.value(static_cast<qsizetype>(i)).toUtf8();
        appendField(line, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())),
                    sizes[i]);
        // Measured after padding and without the separator: "AB" and "7" in sizes 3 and 2 with ";"
        // give "AB ;7 " and widths 3 and 2.
        if (widths) widths->push_back(static_cast<int>(line.size() - start));
    }
    return line;
}

}  // namespace varnel
