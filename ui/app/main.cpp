// The reading program. Its folder holds the forms, "sekonic.ini" and "okuma.mdb";
// "--dir DIR" uses another folder (the demo folder, for instance).

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <cstdlib>
#include <cstring>

#include "text/program_folder.h"
#include "text/program_usage.h"
#include "text/qt_turkish.h"
#include "ui/main_form.h"

namespace {

const varnel::ProgramUsage kProgram{
    QStringLiteral("varnel"),
    QStringLiteral(
        "Kullanım: varnel [--dir KLASÖR] [--notice METİN] [Qt seçenekleri, ör. -platform xcb]\n"
        "Optik okuyucu programının penceresini açar. Program klasörü (formlar, sekonic.ini,\n"
        "okuma.mdb) KLASÖR'dür; verilmezse programın kendi klasörü, kurulu bir programda\n"
        "~/.local/share/varnel. --notice METİN'i pencerenin yanında bir kutuda gösterir.\n")};

}  // namespace

int main(int argc, char** argv) {
    // Own options are read before the window system is reached, so that a wrong call, --help
    // and --version are answered without a display; Qt's own options (one dash) are left to Qt.
    if (const auto status = varnel::answerHelpOrVersion(kProgram, argc, argv)) return *status;
    const char* dirArg = nullptr;
    const char* notice = nullptr;
    for (int i = 1; i < argc; ++i) {
        const bool ownWithValue =
            std::strcmp(argv[i], "--dir") == 0 || std::strcmp(argv[i], "--notice") == 0;
        if (ownWithValue && i + 1 < argc) {
            const char*& value = std::strcmp(argv[i], "--dir") == 0 ? dirArg : notice;
            value = argv[++i];
        } else if (ownWithValue) {
            return varnel::refuseCall(
                kProgram, QString::fromLocal8Bit(argv[i]) + QStringLiteral(" bir değer ister"));
        } else if (std::strncmp(argv[i], "--", 2) == 0 || argv[i][0] != '-') {
            return varnel::refuseCall(
                kProgram, QStringLiteral("bilinmeyen seçenek: ") + QString::fromLocal8Bit(argv[i]));
        } else if (i + 1 < argc && argv[i + 1][0] != '-') {
            ++i;  // the value of a Qt option such as -platform
        }
    }
    // Without a display Qt would abort; the operator is told instead.
    if (!varnel::hasWindowSystem(argc, argv)) {
        std::fputs(
            "varnel: ekran yok (DISPLAY ve WAYLAND_DISPLAY boş), pencere açılamaz. Pencere "
            "olmadan bir okuma işi için: varnel-batch --help\n",
            stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnel"));
    varnel::loadQtTurkish(app);
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QString dir =
        dirArg ? QFileInfo(QString::fromLocal8Bit(dirArg)).absoluteFilePath()
               : varnel::defaultProgramFolder(
                     exeDir,
                     QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/varnel"),
                     exeDir + QStringLiteral("/../share/varnel/forms"));
    if (!QFileInfo(dir).isDir()) {
        std::fprintf(stderr, "varnel: klasör bulunamadı: %s\n", qPrintable(dir));
        return 2;
    }
    varnel::MainForm form(dir);
    // Another running program holds the folder: the operator was told, nothing was touched.
    if (form.ended()) return varnel::kFolderInUseExit;
    form.show();
    if (notice) {
        // Beside the window, not in its way: the operator reads it while working.
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Varnel"),
                                    QString::fromLocal8Bit(notice), QMessageBox::Ok, &form);
        box->setModal(false);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QTimer::singleShot(0, box, [box, &form] {
            box->show();
            // To the right of the window where the screen has room; over it otherwise.
            const QRect screen = form.screen()->availableGeometry();
            const QPoint beside(form.frameGeometry().right() + 8, form.frameGeometry().top());
            if (screen.contains(QRect(beside, box->frameGeometry().size()))) box->move(beside);
        });
    }
    return app.exec();
}
