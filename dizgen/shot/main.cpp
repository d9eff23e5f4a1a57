// dizgen-shot OUT.png [--form | --cakisma | --kagit]: the designer with the demo exam form
// (samples/sinav.fmt) open and its name window in hand; --form shows the form's own values
// instead, --cakisma two windows moved over each other, --kagit the printed sheet.

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "dizgen/dizgen_window.h"
#include "dizgen/form_grid.h"
#include "text/qt_turkish.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dizgen"));
    varnel::loadQtTurkish(app);
    const QStringList args = QCoreApplication::arguments();
    const QString mode = args.value(2);
    if (args.size() < 2 || args.size() > 3 ||
        !(mode.isEmpty() || mode == u"--form" || mode == u"--cakisma" || mode == u"--kagit")) {
        std::fprintf(stderr, "kullanım: dizgen-shot ÇIKTI.png [--form | --cakisma | --kagit]\n");
        return 2;
    }
    QTemporaryDir dir;
    varnel::dizgen::DizgenWindow window(dir.path());
    if (!window.openForm(QStringLiteral(VARNEL_SOURCE_DIR "/samples/sinav.fmt"))) return 1;
    varnel::dizgen::Designer& d = window.designer();
    d.select(4);
    auto* panels = window.findChild<QTabWidget*>(QStringLiteral("Panels"));
    if (mode == u"--form") panels->setCurrentIndex(1);
    if (mode == u"--kagit") panels->setCurrentIndex(2);
    if (mode == u"--cakisma") {
        varnel::WindowFields f = *d.fields(3);
        f.y1 = 9;
        f.y2 = 9;
        d.setWindow(3, f);
        d.select(3);
    }
    window.show();
    window.grid().setFocus();
    const QString out = args[1];
    QTimer::singleShot(300, [&] { QCoreApplication::exit(window.grab().save(out) ? 0 : 1); });
    return app.exec();
}
