#include "batch/data_file_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace varnel {

namespace {

// Names the program keeps in its folder; a data file of such a name would overwrite one.
bool programFile(const QFileInfo& file, const QString& programDir) {
    if (QDir::cleanPath(file.absolutePath()) != QDir::cleanPath(QDir(programDir).absolutePath()))
        return false;
    const QString name = file.fileName().toLower();
    return name.startsWith(u"okuma.mdb") || name == u"sekonic.ini" || name == u"varnel.lock" ||
           name == u"merkez.ini" || name == u"gecici.txt" || name.endsWith(u".fmt");
}

}  // namespace

QString unwritableFileReason(const QString& path, const QString& programDir) {
    const QFileInfo file(path);
    // The system's limit of a name (255 bytes on Linux and Windows alike).
    if (QFile::encodeName(file.fileName()).size() > 255)
        return QStringLiteral("Dosya adı çok uzun.");
    // The folder as named ("a./.." names the folder "a."), before ".." is taken away.
    if (!QFileInfo(file.path()).isDir() || !file.absoluteDir().exists())
        return QStringLiteral("Dosyanın klasörü bulunamadı.");
    if (file.isDir()) return QStringLiteral("Bu adda bir klasör var.");
    if (programFile(file, programDir))
        return QStringLiteral("Bu ad programın kendi dosyalarından birinin adı.");
    QFile probe(path);
    const bool existed = file.exists();
    // Opened to append, an existing file is not changed; a new one is made and removed.
    if (!probe.open(existed ? QIODevice::WriteOnly | QIODevice::Append
                            : QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return probe.error() == QFileDevice::PermissionsError
                   ? QStringLiteral("Dosyaya ya da klasörüne yazma izni yok.")
                   : QStringLiteral("Dosya açılamadı ya da oluşturulamadı (") +
                         probe.errorString() + u')' + u'.';
    }
    probe.close();
    if (!existed) probe.remove();
    return {};
}

QString unwritableFileMessage(const QString& path, const QString& reason, bool errorFile) {
    return (errorFile ? QStringLiteral("Hata dosyası yazılamaz: ")
                      : QStringLiteral("Veri dosyası yazılamaz: ")) +
           QDir::toNativeSeparators(path) + u'\r' + reason + u'\r' +
           QStringLiteral("Okuma başlatılmadı.");
}

}  // namespace varnel
