/*
 * Tries the two folders in order and stops at the first catalogue that loads and installs.
 */
#include "text/qt_turkish.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace varnel {

bool loadQtTurkish(QCoreApplication& app) {
    const QString folders[] = {
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
    for (const QString& folder : folders) {
        // installTranslator does not take ownership, so the application is the parent and keeps
        // the translator alive; one that failed is deleted before the next try.
        auto* translator = new QTranslator(&app);
        if (translator->load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"),
                             QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator))
            return true;
        delete translator;
    }
    return false;
}

}  // namespace varnel
