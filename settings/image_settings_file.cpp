/*
 * Reads and writes the settings of the image reader as key=value lines. Reading lays the keys it
 * finds over Settings that are already filled, so it must come after the 25 lines have been read.
 * Writing replaces the whole file with its four keys.
 */
#include "settings/image_settings_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "text/folder.h"

namespace varnel {

void readImageSettingsFile(const QString& programDir, Settings& s) {
    QFile file(folderEntry(programDir, imageSettingsFileName()));
    if (!file.open(QIODevice::ReadOnly)) return;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (QString line : lines) {
        // Trimming also takes off the CR that splitting at LF leaves.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';')) continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        // Only the first "=" separates, so a folder path may contain others. For "okuyucu" only
        // "goruntu" has an effect; any other value keeps the reader already chosen.
        const QString key = line.left(eq).trimmed().toLower(), value = line.mid(eq + 1).trimmed();
        if (key == u"okuyucu" && value.compare(u"goruntu", Qt::CaseInsensitive) == 0)
            s.reader = ReaderKind::Image;
        else if (key == u"kaynak")
            s.imageSource = value.compare(u"tarayici", Qt::CaseInsensitive) == 0
                                ? ImageSource::Scanner
                                : ImageSource::Folder;
        else if (key == u"klasor")
            s.imageFolder = value;
        else if (key == u"tarayici")
            s.imageScanner = value;
    }
}

bool writeImageSettingsFile(const QString& programDir, const Settings& s) {
    const QString path = folderEntry(programDir, imageSettingsFileName());
    // An existing file is rewritten even for another reader; an old "okuyucu=goruntu" would
    // otherwise bring the image reader back.
    if (s.reader != ReaderKind::Image && !QFileInfo::exists(path)) return true;
    QString text;
    text +=
        QStringLiteral("okuyucu=") +
        (s.reader == ReaderKind::Image ? QStringLiteral("goruntu") : QStringLiteral("sekonic")) +
        QStringLiteral("\r\n");
    text += QStringLiteral("kaynak=") +
            (s.imageSource == ImageSource::Scanner ? QStringLiteral("tarayici")
                                                   : QStringLiteral("klasor")) +
            QStringLiteral("\r\n");
    text += QStringLiteral("klasor=") + s.imageFolder + QStringLiteral("\r\n");
    text += QStringLiteral("tarayici=") + s.imageScanner + QStringLiteral("\r\n");
    // QSaveFile replaces the old file only in commit, which also reports a failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text.toUtf8());
    return file.commit();
}

}  // namespace varnel
