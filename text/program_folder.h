#pragma once
// Where a program started without a folder of its own choice keeps its files.

#include <QString>

namespace varnel {

// The program folder of a start without "--dir": the executable's own folder `exeDir` when it
// can be written and is not under /usr (an installed program's folder is never a place for
// results, not even for root, who can write there), else `userDir`, which is made and gets
// the forms of `formsDir` when it has none.
QString defaultProgramFolder(const QString& exeDir, const QString& userDir,
                             const QString& formsDir);

}  // namespace varnel
