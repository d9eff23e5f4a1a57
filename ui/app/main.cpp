// The reading program. Its folder holds the forms, "sekonic.ini" and "okuma.mdb";
// "--dir DIR" uses another folder (the demo folder, for instance).

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

#include "ui/main_form.h"
#include "ui/qt_turkish.h"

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
    QString dir = QCoreApplication::applicationDirPath();
    if (dirArg) dir = QFileInfo(QString::fromLocal8Bit(dirArg)).absoluteFilePath();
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
