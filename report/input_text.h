#pragma once
// The text of the files the report reads: the program's own files in Windows-1254, and class
// lists that a spreadsheet may have saved in UTF-8 or UTF-16 as well.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace varnel::report {

// True for bytes that are UTF-8 rather than 1254: a UTF-8 byte-order mark, or letters beyond
// ASCII that all form UTF-8 sequences (1254's Turkish letters never do).
bool looksLikeUtf8(QByteArrayView bytes);

// The lines of a data or key file (1254, CR LF), an editor's empty lines at the end left
// out. Throws ReportError for a file that is missing, unreadable or UTF-8; `what` names the
// file's role in the message ("Veri dosyası").
QStringList programFileLines(const QString& path, const QString& what);

// The text of a class list: UTF-16 or UTF-8 with a byte-order mark, UTF-8 by its sequences,
// else 1254. Throws ReportError for a file that is missing or unreadable.
QString listFileText(const QString& path, const QString& what);

// Throws ReportError when `path` is not a file that exists.
void requireFile(const QString& path, const QString& what);

}  // namespace varnel::report
