/*
 * Finds a folder entry whatever its case by trying the exact path first and listing the folder
 * only when that fails. An empty folder name means the current directory, and the returned path
 * then has no folder part.
 */
#include "text/folder.h"

#include <QDir>
#include <QFileInfo>

namespace varnel {
namespace {

QString join(const QString& dir, const QString& name) {
    if (dir.isEmpty()) return name;
    return dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
}

}  // namespace

QString folderEntry(const QString& dir, const QString& name) {
    const QString exact = join(dir, name);
    if (QFileInfo::exists(exact)) return exact;
    const QDir folder(dir.isEmpty() ? QStringLiteral(".") : dir);
    const QStringList entries =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return join(dir, entry);
    return exact;
}

// A subfolder of that name does not count.
bool folderHasFile(const QString& dir, const QString& name) {
    return QFileInfo(folderEntry(dir, name)).isFile();
}

}  // namespace varnel
