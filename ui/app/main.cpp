// The reading program. Its folder holds the forms, "sekonic.ini" and "okuma.mdb";
// "--dir DIR" uses another folder (the demo folder, for instance).

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>

#include "text/qt_turkish.h"
#include "ui/main_form.h"

namespace {

// The program's own folder, or, when that cannot be written (an installed program in
// /usr/bin), the operator's folder in the user's data folder, which gets the installed
// sample forms the first time.
QString defaultProgramFolder() {
    const QString own = QCoreApplication::applicationDirPath();
    if (QFileInfo(own).isWritable()) return own;
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/varnel");
    QDir().mkpath(user);
    const QStringList patterns{QStringLiteral("*.fmt"), QStringLiteral("*.FMT")};
    if (QDir(user).entryList(patterns, QDir::Files).isEmpty()) {
        const QDir forms(own + QStringLiteral("/../share/varnel/forms"));
        for (const QString& f : forms.entryList(patterns, QDir::Files))
            QFile::copy(forms.filePath(f), user + u'/' + f);
    }
    return user;
}

}  // namespace

int main(int argc, char** argv) {
    // Own options are read before the window system is reached, so that a wrong call is told
    // so without a display; Qt's own options (one dash) are left to Qt.
    const char* dirArg = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
            dirArg = argv[++i];
        } else if (std::strncmp(argv[i], "--", 2) == 0 || argv[i][0] != '-') {
            std::fprintf(stderr, "kullanım: varnel [--dir KLASÖR]\n");
            return 2;
        } else if (i + 1 < argc && argv[i + 1][0] != '-') {
            ++i;  // the value of a Qt option such as -platform
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnel"));
    varnel::loadQtTurkish(app);
    const QString dir = dirArg ? QFileInfo(QString::fromLocal8Bit(dirArg)).absoluteFilePath()
                               : defaultProgramFolder();
    if (!QFileInfo(dir).isDir()) {
        std::fprintf(stderr, "varnel: klasör bulunamadı: %s\n", qPrintable(dir));
        return 2;
    }
    varnel::MainForm form(dir);
    // Another running program holds the folder: the operator was told, nothing was touched.
    if (form.ended()) return varnel::kFolderInUseExit;
    form.show();
    return app.exec();
}
