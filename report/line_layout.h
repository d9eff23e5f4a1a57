#pragma once
// Where each window's text stands in a line of the data file, as the export lays it out.

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

#include "formdef/form.h"

namespace varnel::report {

// The characters a window takes in an exported line: its field size, or the length of the
// text the program gives the window where that is longer (the export writes such a text
// whole): the several-mark decoders give a character a bubble, a label window its longest
// label for every decoded character, an "N" window three digits.
int exportedWidth(const WindowDef& window);

struct LineLayout {
    std::vector<int> start;  // start[i - 1]: first character of window i
    std::vector<int> width;  // width[i - 1]: characters of window i
    QString separator;       // between every two fields, none after the last
    int length = 0;          // characters of a whole line

    QStringView field(QStringView line, int window) const {
        const auto i = static_cast<std::size_t>(window - 1);
        return line.mid(start[i], width[i]);
    }
};

LineLayout lineLayout(const FormDefinition& form, const QString& separator);

// Why `line` is not a line of this layout (its length, or a separator missing), in the
// words of the report's messages; nothing when it is one.
std::optional<QString> lineMismatch(const LineLayout& layout, QStringView line);

}  // namespace varnel::report
