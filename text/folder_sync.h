#pragma once
// A new file's name reaches the disk only when its folder is synced too; without that a power
// cut can lose a file whose contents were already synced.

#include <QString>

namespace varnel {

// Syncs the folder that holds `path` (nothing where the platform has no such call).
void syncFolderOf(const QString& path);

}  // namespace varnel
