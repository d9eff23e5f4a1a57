/*
 * Looks for the designer in two folders and returns the first match.
 */
#include "ui/dizgen_launch.h"

#include <QFileInfo>

#include "text/folder.h"

namespace varnel {

QString dizgenFileName() {
#ifdef _WIN32
    return QStringLiteral("dizgen.exe");
#else
    return QStringLiteral("dizgen");
#endif
}

QString findDizgen(const QString& programDir, const QString& executableDir) {
    for (const QString& dir : {programDir, executableDir}) {
        if (dir.isEmpty()) continue;
        const QString path = folderEntry(dir, dizgenFileName());
        const QFileInfo info(path);
        // A folder of that name or a file without execute permission is passed over, and the
        // search goes on.
        if (info.isFile() && info.isExecutable()) return path;
    }
    return {};
}

}  // namespace varnel
