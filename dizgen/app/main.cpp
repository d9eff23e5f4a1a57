// Dizgen, the form designer: "dizgen [--dir FOLDER] [FORM.fmt]". The program folder is the
// reading program's (the current folder unless --dir names another); the form named is opened.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

#include "dizgen/dizgen_window.h"
#include "text/qt_turkish.h"

int main(int argc, char** argv) {
    const char* dirArg = nullptr;
    const char* formArg = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
            dirArg = argv[++i];
        } else if (std::strncmp(argv[i], "--", 2) == 0 || (argv[i][0] != '-' && formArg)) {
            std::fprintf(stderr, "kullanım: dizgen [--dir KLASÖR] [FORM.fmt]\n");
            return 2;
        } else if (argv[i][0] != '-') {
            formArg = argv[i];
        } else if (i + 1 < argc && argv[i + 1][0] != '-') {
            ++i;  // the value of a Qt option such as -platform
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dizgen"));
    varnel::loadQtTurkish(app);
    const QString dir =
        dirArg ? QFileInfo(QString::fromLocal8Bit(dirArg)).absoluteFilePath() : QDir::currentPath();
    if (!QFileInfo(dir).isDir()) {
        std::fprintf(stderr, "dizgen: klasör bulunamadı: %s\n", qPrintable(dir));
        return 2;
    }
    varnel::dizgen::DizgenWindow window(dir);
    if (formArg) window.openForm(QString::fromLocal8Bit(formArg));
    window.show();
    return app.exec();
}
