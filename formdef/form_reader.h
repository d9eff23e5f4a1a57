#pragma once
// Reading a form definition file (".fmt").

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "formdef/form.h"

namespace varnel {

// Called for every window as soon as its layout is known, before the rest of its line is
// read: the window's index (from 1), its `Win` and its layout's `Tip`.
using WindowCallback = std::function<void(int index, const QString& Win, const QString& Tip)>;

// Reads the form file at `path`. nullopt only when the file cannot be opened; a file that
// fails part way gives what was read up to the last whole line.
std::optional<FormDefinition> readFormDefinition(const QString& path,
                                                 const WindowCallback& onWindow = {});

// The same reading over lines already in memory (header first).
FormDefinition parseFormDefinition(const QStringList& lines, const WindowCallback& onWindow = {});

// One window line read on its own, as the reading above reads it: the window and whether its
// first value marks the back side.
WindowDef parseWindowLine(const QString& line, bool* back = nullptr);

// The form file of the form named `formName` (without ".fmt") in `programDir`, whatever the
// case of its name on disk; empty when there is none. A name with a folder part is refused,
// so that a typed name cannot reach outside the program folder.
QString formFilePath(const QString& programDir, const QString& formName);

// The decimal text of a number, as the bounds of a "B" field are kept ("5", "1.5", "-3").
QString numberText(double value);

}  // namespace varnel
