// The reading program. Its folder holds the forms, "sekonic.ini" and "okuma.mdb";
// "--dir DIR" uses another folder (the demo folder, for instance).

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "ui/main_form.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnel"));
    QString dir = QCoreApplication::applicationDirPath();
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--dir" && i + 1 < args.size()) {
            dir = QFileInfo(args[++i]).absoluteFilePath();
        } else {
            std::fprintf(stderr, "kullanım: varnel [--dir KLASÖR]\n");
            return 2;
        }
    }
    if (!QFileInfo(dir).isDir()) {
        std::fprintf(stderr, "varnel: klasör bulunamadı: %s\n", qPrintable(dir));
        return 2;
    }
    varnel::MainForm form(dir);
    form.show();
    return app.exec();
}
