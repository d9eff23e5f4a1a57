#pragma once
// Whether the exit will be able to write the batch's data file, made sure of at batch start:
// a name the system refuses, a folder that is not there or may not be written are found
// before the first sheet, not after the whole batch.

#include <QString>

namespace varnel {

// Why `path` cannot be created or appended to, in the operator's words; empty when it can.
// Nothing of an existing file changes, and a file made to find out is removed at once. The
// program's own files in `programDir` (the results database and its companions, the settings,
// the forms) are never a data file.
QString unwritableFileReason(const QString& path, const QString& programDir);

// The batch start's message: the data file (or, `errorFile`, its ".hat") named, the reason,
// and that no batch starts.
QString unwritableFileMessage(const QString& path, const QString& reason, bool errorFile);

}  // namespace varnel
