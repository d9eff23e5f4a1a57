// Takes a picture of the main window: varnel-shot OUT.png DIR. Used by tools/screenshot.

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "ui/main_form.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnel"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "kullanım: varnel-shot ÇIKTI.png KLASÖR\n");
        return 2;
    }
    varnel::MainForm form(args[2]);
    form.show();
    QTimer::singleShot(800, [&] {
        const QPixmap shot = form.grab();
        std::exit(shot.save(args[1]) ? 0 : 1);
    });
    return app.exec();
}
