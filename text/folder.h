#pragma once
// The program folder as Windows sees it: file names are found whatever their case.

#include <QString>

namespace varnel {

// The path of the entry of `dir` whose name equals `name` ignoring case (an exact match
// first), or dir + "/" + name when there is none, so that a missing file is created under
// the name the program uses.
QString folderEntry(const QString& dir, const QString& name);

// True when `dir` holds a file whose name equals `name` ignoring case.
bool folderHasFile(const QString& dir, const QString& name);

}  // namespace varnel
