#pragma once
// A form file as its lines, each with its own line end, so that the form designer can change
// some lines and write every other byte back as it was read.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

#include "formdef/form.h"

namespace varnel {

struct FormFileLine {
    QString text;
    QString end;  // "\r\n", "\r", "\n", or empty for a last line without one

    bool operator==(const FormFileLine&) const = default;
};

struct FormDocument {
    FormFileLine header;
    // The window lines: every line after the header up to the first empty line.
    std::vector<FormFileLine> windows;
    // The first empty line and all that follows it, which the reading never looks at.
    QString tail;

    // Lines read as the form reading splits them; a file is bytes in 1254, kept whole.
    static FormDocument fromText(const QString& text);
    static FormDocument fromBytes(QByteArrayView bytes);
    // nullopt when the file cannot be read.
    static std::optional<FormDocument> load(const QString& path);

    QString text() const;
    QByteArray toBytes() const;
    // Writes the file whole or not at all (a temporary file renamed over it). The reason in
    // `error` when it fails.
    bool save(const QString& path, QString* error = nullptr) const;

    // The form as the reading program reads this text.
    FormDefinition definition() const;

    int windowCount() const { return static_cast<int>(windows.size()); }
    // Window i (from 1).
    const QString& windowLine(int i) const { return windows.at(std::size_t(i - 1)).text; }
    void setWindowLine(int i, const QString& text) { windows.at(std::size_t(i - 1)).text = text; }
    // A new window line before window i (windowCount() + 1 appends). The new line, and a line
    // before it that had no line end, end in CR LF.
    void insertWindowLine(int i, const QString& text);
    void removeWindowLine(int i);
    void moveWindowLine(int from, int to);

    bool operator==(const FormDocument&) const = default;
};

}  // namespace varnel
