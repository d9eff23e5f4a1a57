/*
 * Chooses between the executable's folder and the user's, and prepares the latter.
 */
#include "text/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace varnel {

namespace {

bool underUsr(const QString& dir) {
    // cleanPath removes "..", so "/opt/../usr/bin" counts as under /usr; the slash in the prefix
    // keeps "/usrlocal" out.
    const QString clean = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    return clean == u"/usr" || clean.startsWith(QStringLiteral("/usr/"));
}

}  // namespace

QString defaultProgramFolder(const QString& exeDir, const QString& userDir,
                             const QString& formsDir) {
    if (!underUsr(exeDir) && QFileInfo(exeDir).isDir() && QFileInfo(exeDir).isWritable())
        return exeDir;
    QDir().mkpath(userDir);
    const QStringList patterns{QStringLiteral("*.fmt"), QStringLiteral("*.FMT")};
    // A single form is enough to stop the copying, so forms the user deleted stay away while
    // another is left.
    if (QDir(userDir).entryList(patterns, QDir::Files).isEmpty()) {
        const QDir forms(formsDir);
        for (const QString& f : forms.entryList(patterns, QDir::Files))
            QFile::copy(forms.filePath(f), userDir + u'/' + f);
    }
    return userDir;
}

}  // namespace varnel
