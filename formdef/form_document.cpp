/*
 * Splits a form's text into a header, window lines and a tail, keeping each line's own end, so
 * that joining the parts again gives the same text. Loading goes from bytes through 1254 decoding
 * to this split, and saving runs the same way back. Inserting and moving lines also fill in
 * missing line ends, since a line without one would run into its successor.
 */
#include "formdef/form_document.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "formdef/form_reader.h"
#include "text/cp1254.h"

namespace varnel {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The lines as splitTextLines cuts them, each with the end it had.
std::vector<FormFileLine> splitKeepingEnds(const QString& text) {
    std::vector<FormFileLine> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        const qsizetype endLength = c == u'\r' && i + 1 < n && text[i + 1] == u'\n' ? 2 : 1;
        lines.push_back({text.mid(start, i - start), text.mid(i, endLength)});
        // Together with the loop's own step this passes over both characters of a CR LF. In
        // "a\r\nb" the end is found at i = 1, i becomes 2 and start 3, and "b" is left for the
        // push after the loop.
        i += endLength - 1;
        start = i + 1;
    }
    if (start < n) lines.push_back({text.mid(start), QString()});
    return lines;
}

}  // namespace

FormDocument FormDocument::fromText(const QString& text) {
    FormDocument doc;
    const std::vector<FormFileLine> lines = splitKeepingEnds(text);
    if (lines.empty()) return doc;
    doc.header = lines.front();
    std::size_t i = 1;
    for (; i < lines.size() && !lines[i].text.isEmpty(); ++i) doc.windows.push_back(lines[i]);
    for (; i < lines.size(); ++i) doc.tail += lines[i].text + lines[i].end;
    return doc;
}

FormDocument FormDocument::fromBytes(QByteArrayView bytes) {
    return fromText(fromCp1254(bytes));
}

std::optional<FormDocument> FormDocument::load(const QString& path) {
    if (QFileInfo(path).isDir()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll does not report a failure half way by its result, and a document cut short would
    // lose the rest of the file when saved.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return fromBytes(bytes);
}

QString FormDocument::text() const {
    QString out = header.text + header.end;
    for (const FormFileLine& line : windows) out += line.text + line.end;
    return out + tail;
}

QByteArray FormDocument::toBytes() const {
    return toCp1254(text());
}

bool FormDocument::save(const QString& path, QString* error) const {
    QSaveFile file(path);
    const QByteArray bytes = toBytes();
    // The file at `path` stays as it was until commit succeeds; a failed or short write never gets
    // that far.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

FormDefinition FormDocument::definition() const {
    QStringList lines{header.text};
    for (const FormFileLine& line : windows) lines.append(line.text);
    return parseFormDefinition(lines);
}

void FormDocument::insertWindowLine(int i, const QString& text) {
    const auto at = windows.begin() + (i - 1);
    windows.insert(at, {text, kCrLf});
    // A line that ended the file now has a line after it.
    if (header.end.isEmpty()) header.end = kCrLf;
    for (FormFileLine& line : windows)
        if (line.end.isEmpty()) line.end = kCrLf;
}

void FormDocument::removeWindowLine(int i) {
    windows.erase(windows.begin() + (i - 1));
}

// `to` is the place the line has afterwards, counted once it has been taken out: moving 1 to 3 in
// A, B, C gives B, C, A. Both run from 1 to windowCount().
void FormDocument::moveWindowLine(int from, int to) {
    if (from == to) return;
    FormFileLine line = windows.at(std::size_t(from - 1));
    windows.erase(windows.begin() + (from - 1));
    windows.insert(windows.begin() + (to - 1), line);
    for (std::size_t k = 0; k + 1 < windows.size(); ++k)
        if (windows[k].end.isEmpty()) windows[k].end = kCrLf;
    if (!tail.isEmpty() && !windows.empty() && windows.back().end.isEmpty())
        windows.back().end = kCrLf;
}

}  // namespace varnel
