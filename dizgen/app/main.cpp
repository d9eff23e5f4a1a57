// Dizgen, the form designer: "dizgen [--dir FOLDER] [FORM.fmt]". The program folder is the
// reading program's (the current folder unless --dir names another); the form named is opened.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

#include "dizgen/dizgen_window.h"
#include "text/program_usage.h"
#include "text/qt_turkish.h"

int main(int argc, char** argv) {
    const varnel::ProgramUsage program{
        QStringLiteral("dizgen"),
        QStringLiteral("Kullanım: dizgen [--dir KLASÖR] [FORM.fmt]\n"
                       "Form tanım dosyalarını (.fmt) hazırlar ve düzenler; KLASÖR okuma\n"
                       "programının klasörüdür (verilmezse bulunulan klasör).\n")};
    if (const auto status = varnel::answerHelpOrVersion(program, argc, argv)) return *status;
    const char* dirArg = nullptr;
    const char* formArg = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
            dirArg = argv[++i];
        } else if (std::strncmp(argv[i], "--", 2) == 0 || (argv[i][0] != '-' && formArg)) {
            return varnel::refuseCall(
                program, QStringLiteral("bilinmeyen seçenek: ") + QString::fromLocal8Bit(argv[i]));
        } else if (argv[i][0] != '-') {
            formArg = argv[i];
        } else if (i + 1 < argc && argv[i + 1][0] != '-') {
            ++i;  // the value of a Qt option such as -platform
        }
    }
    // Without a display Qt would abort; the user is told instead.
    if (!varnel::hasWindowSystem(argc, argv)) {
        std::fputs("dizgen: ekran yok (DISPLAY ve WAYLAND_DISPLAY boş), pencere açılamaz.\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dizgen"));
    varnel::loadQtTurkish(app);
    const QString dir =
        dirArg ? QFileInfo(QString::fromLocal8Bit(dirArg)).absoluteFilePath() : QDir::currentPath();
    if (!QFileInfo(dir).isDir()) {
        return varnel::refuseCall(program, QStringLiteral("klasör bulunamadı: ") + dir);
    }
    varnel::dizgen::DizgenWindow window(dir);
    if (formArg) window.openForm(QString::fromLocal8Bit(formArg));
    window.show();
    return app.exec();
}
