#pragma once
// The names a batch derives from the operator's choice of data file, and the values of the
// batch start that are plain arithmetic.

#include <QString>
#include <QStringList>

namespace varnel {

// The chosen name without its extension: cut at the last "." of the file name itself, so a
// dot in a folder name never cuts the path. A name whose only "." starts it is kept whole.
QString cutDataName(const QString& chosen);

// Label13: a name over 60 characters as its first 25, "..." and its last 26.
QString shortDataName(const QString& DataFile);

// The open-file dialog's filter list for the data extension.
QStringList dataFileFilters(const QString& DataExtension);

// Polls without a new character that end a serial reception: the setting at 38400 baud,
// 4.5 times it at 19200.
int idlePollLimit(int IdlePollSetting, bool baud38400);

// The prompt that asks for a "D" or "R" window's value at batch start.
QString valuePrompt(const QString& FieldName, int window);

}  // namespace varnel
