// varnel-shot OUT.png [--baslangic | --ayarlar | --dosya]: runs the main window through a
// batch on the simulated USB reader in a fresh program folder and saves a picture of the
// window while the sheets are being read; with --baslangic, of the window as it starts; with
// --ayarlar, of the open settings panel; with --dosya, of the data-file dialog.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "formdef/form_reader.h"
#include "sekonic_usb/omrapi_library.h"
#include "sim/deck_generator.h"
#include "text/qt_turkish.h"
#include "text/textfile.h"
#include "ui/main_form.h"

namespace {

// Used three ways: written whole as sinav.fmt, cut to its first three lines as deneme.fmt, and
// parsed to generate the deck, so the form on disk and the simulated sheets agree. classAnswers()
// builds its four strings per sheet in the order of the last four lines; change both together.
const QStringList kForm{
    QStringLiteral("40=48=5=D=*= ="),
    QStringLiteral("01=06=01=10=x=Y=0123456789=E1=Öğrenci No="),
    QStringLiteral("08=08=01=04=x=Y=ABCD=E2=Kitapçık="),
    QStringLiteral("10=29=01=05=x=Y=ABCDE=Q1=Türkçe="),
    QStringLiteral("10=29=07=11=x=Y=ABCDE=Q1=Matematik="),
};

// Answers that look like a class's: a simple generator, the same every run.
std::vector<varnel::sim::SheetAnswers> classAnswers(int sheets) {
    std::vector<varnel::sim::SheetAnswers> out;
    unsigned seed = 12345;
    // Unsigned arithmetic wraps, so the sequence is the same on every run. The result comes from
    // the high bits because the low bits of such a generator repeat quickly.
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int s = 0; s < sheets; ++s) {
        QStringList answers;
        // Numbers step by 7 and stay six digits wide: sheet 1 gets 204107, and the last of 400
        // gets 206893.
        answers << QStringLiteral("%1").arg(204100 + s * 7, 6, 10, QChar(u'0'));
        answers << QString(QChar(u'A' + static_cast<char16_t>(s % 4)));
        for (int w = 0; w < 2; ++w) {
            QString text;
            // About one question in nine is left blank; the others take a second draw for a letter
            // from A to E.
            for (int q = 0; q < 20; ++q)
                text += next(9) == 0 ? QChar(u' ') : QChar(u'A' + static_cast<char16_t>(next(5)));
            answers << text;
        }
        out.push_back({answers, {}});
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnel"));
    varnel::loadQtTurkish(app);
    const QStringList args = QCoreApplication::arguments();
    // value() gives an empty string when there is no second argument, which selects the batch
    // picture.
    const QString mode = args.value(2);
    const bool known =
        mode.isEmpty() || mode == u"--baslangic" || mode == u"--ayarlar" || mode == u"--dosya";
    if (args.size() < 2 || args.size() > 3 || !known) {
        std::fprintf(stderr,
                     "kullanım: varnel-shot ÇIKTI.png [--baslangic | --ayarlar | --dosya]\n");
        return 2;
    }
    const QString out = args[1];
    // Declared before the form, so the folder is deleted only after the form is destroyed.
    QTemporaryDir dir;
    const QString folder = dir.path();
    QFile::copy(QStringLiteral(VARNEL_SIM_OMRAPI), folder + u'/' + varnel::omrApiFileName());
    varnel::writeTextLines(folder + QStringLiteral("/sinav.fmt"), kForm);
    varnel::writeTextLines(folder + QStringLiteral("/deneme.fmt"), kForm.mid(0, 3));
    const varnel::sim::GeneratedDeck deck =
        varnel::sim::generateDeck(varnel::parseFormDefinition(kForm), classAnswers(400));
    if (!deck.ok()) {
        std::fprintf(stderr, "varnel-shot: %s\n", qPrintable(deck.error));
        return 1;
    }
    varnel::sim::writeDeckFile(folder + QStringLiteral("/sim-deck.txt"), deck.deck);
    // Settings go by line position, so the unset ones are still written as empty lines.
    QStringList settings(25, QString());
    settings[0] = QStringLiteral(" 2 ");  // USB
    settings[5] = QStringLiteral("dat");
    varnel::writeTextLines(folder + QStringLiteral("/sekonic.ini"), settings);

    varnel::MainForm form(folder);
    form.onEnd = [](int) {};
    form.show();
    form.Combo1()->setEditText(QStringLiteral("SINAV"));

    // Counts as failure until a picture has been saved.
    int result = 1;
    if (mode == u"--baslangic" || mode == u"--ayarlar") {
        if (mode == u"--ayarlar") form.button(QStringLiteral("Command3"))->click();
        // The delay lets the event loop lay out and paint the window before it is grabbed.
        QTimer::singleShot(300, [&] { QCoreApplication::exit(form.grab().save(out) ? 0 : 1); });
        return app.exec();
    }
    const bool fileDialog = mode == u"--dosya";
    if (fileDialog) {
        // Something for every column of the dialog's list: a folder and an earlier data file.
        QDir(folder).mkdir(QStringLiteral("arsiv"));
        varnel::writeTextLines(folder + QStringLiteral("/sinif-9b.dat"), {QStringLiteral("x")});
    }
    // Plays the operator. A zero-interval timer also fires inside the nested event loops of modal
    // dialogs, so it can answer them while the click on Command1 below is still running.
    QTimer hand;
    hand.setInterval(0);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            if (fileDialog) {
                result = files->grab().save(out) ? 0 : 1;
                files->reject();
                return;
            }
            files->selectFile(folder + QStringLiteral("/sinif-9a.dat"));
            // accept() is protected in QFileDialog but public in QDialog; being virtual, it still
            // runs the file dialog's own version.
            static_cast<QDialog*>(files)->accept();
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "varnel-shot: %s\n", qPrintable(box->text()));
            // Closed at once, since nobody is there to answer it and the run would wait forever.
            box->reject();
            return;
        }
        // Once the grid shows a good number of sheets.
        const QAbstractItemModel* rows = form.DBGrid1()->model();
        // A saved picture sets result to 0, which keeps later ticks from taking another or
        // pressing Command12 again.
        if (result != 0 && rows && rows->rowCount() >= 12) {
            result = form.grab().save(out) ? 0 : 1;
            form.button(QStringLiteral("Command12"))->click();
        }
    });
    hand.start();
    // The batch runs within click(), and the timer sets result meanwhile, so exit() must come
    // after it.
    QTimer::singleShot(300, [&] {
        form.button(QStringLiteral("Command1"))->click();
        QCoreApplication::exit(result);
    });
    return app.exec();
}
