// varnel-shot OUT.png [--baslangic | --ayarlar | --dosya | --goruntu-ayarlar | --goruntu-tarayici
//                      | --goruntu-soru | --goruntu-duzelt | --goruntu-sayfa | --goruntu-yakin]:
// runs the main window through a batch on the simulated USB reader in a fresh program folder
// and saves a picture of the window while the sheets are being read; with --baslangic, of the
// window as it starts; with --ayarlar, of the open settings panel; with --dosya, of the
// data-file dialog. The --goruntu modes read a folder of scanned pages with the reader of page
// images instead: the settings panel with that reader chosen (--goruntu-tarayici: with
// "Tarayıcı" chosen and the scanners of SANE's test backend listed), the question about a
// doubtful mark with the part of the page beside it, the correction box that follows, and the
// sheet pane of a chosen row (zoomed in on the doubtful marks with --goruntu-yakin).

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <utility>

#include "formdef/form_reader.h"
#include "scans/page_scanner.h"
#include "sekonic_usb/omrapi_library.h"
#include "sim/deck_generator.h"
#include "text/qt_turkish.h"
#include "text/textfile.h"
#include "ui/main_form.h"
#include "ui/sheet_image_pane.h"

namespace {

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
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int s = 0; s < sheets; ++s) {
        QStringList answers;
        answers << QStringLiteral("%1").arg(204100 + s * 7, 6, 10, QChar(u'0'));
        answers << QString(QChar(u'A' + static_cast<char16_t>(s % 4)));
        for (int w = 0; w < 2; ++w) {
            QString text;
            for (int q = 0; q < 20; ++q)
                text += next(9) == 0 ? QChar(u' ') : QChar(u'A' + static_cast<char16_t>(next(5)));
            answers << text;
        }
        out.push_back({answers, {}});
    }
    return out;
}

// The class's sheets scanned into `pages` as a document scanner gives them, with two marks of
// the second sheet as light as the form's threshold (one a real answer, one a smudge).
bool scanPages(const QString& folder, const QString& pages,
               const varnel::sim::GeneratedDeck& deck) {
    QFile fmt(folder + QStringLiteral("/sinav.fmt"));
    if (!fmt.open(QIODevice::ReadOnly)) return false;
    varnel::scans::ScanOptions options;
    options.distortion = *varnel::scans::distortionNamed(QStringLiteral("scanner"));
    varnel::scans::PageScanner scanner(varnel::parseFormDefinition(kForm), QStringLiteral("sinav"),
                                       fmt.readAll(), options);
    if (!scanner.error().isEmpty()) {
        std::fprintf(stderr, "varnel-shot: %s\n", qPrintable(scanner.error()));
        return false;
    }
    QDir().mkpath(pages);
    for (std::size_t k = 0; k < deck.deck.sheets.size(); ++k) {
        varnel::sim::DeckSheet sheet = deck.deck.sheets[k];
        if (k == 1) {
            // Line 10: its answer as light as the threshold; line 12: a faint smudge.
            int marked = 0;
            for (int p = 0; p < 5; ++p)
                if (sheet.front.level(p, 9) > sheet.front.level(marked, 9)) marked = p;
            sheet.front.set(marked, 9, 5);
            sheet.front.set(4, 11, 4);
        }
        for (const varnel::scans::ScannedPage& page : scanner.scan(sheet)) {
            QFile out(pages + u'/' + page.fileName);
            if (!out.open(QIODevice::WriteOnly) || out.write(page.bytes) != page.bytes.size())
                return false;
            // Older than a file the scanner may still be writing.
            out.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                            QFileDevice::FileModificationTime);
        }
    }
    return true;
}

// A batch of scanned pages through the window, and a picture of the step `mode` names.
int imageShot(varnel::MainForm& form, const QString& folder, const QString& mode,
              const QString& out) {
    int result = 1;
    const bool zoomed = mode == u"--goruntu-yakin";
    if (mode == u"--goruntu-ayarlar" || mode == u"--goruntu-tarayici") {
        form.button(QStringLiteral("Command3"))->click();
        // "Tarayıcı" lists the scanners SANE finds.
        if (mode == u"--goruntu-tarayici") form.button(QStringLiteral("OptionTarayici"))->click();
        QTimer::singleShot(300, [&] { QCoreApplication::exit(form.grab().save(out) ? 0 : 1); });
        return QApplication::exec();
    }
    QTimer hand;
    hand.setInterval(0);
    QObject::connect(&hand, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            files->selectFile(folder + QStringLiteral("/sinif-9a.dat"));
            static_cast<QDialog*>(files)->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (box->text().startsWith(u"Hatalı kodlanan")) {
                if (mode == u"--goruntu-soru") result = box->grab().save(out) ? 0 : 1;
                box->button(QMessageBox::Yes)->click();
            } else {
                if (!box->text().startsWith(u"Tepsi Boş"))
                    std::fprintf(stderr, "varnel-shot: %s\n", qPrintable(box->text()));
                box->reject();
            }
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            if (mode == u"--goruntu-duzelt") result = input->grab().save(out) ? 0 : 1;
            input->accept();
        }
    });
    hand.start();
    QTimer::singleShot(300, [&] {
        form.button(QStringLiteral("Command1"))->click();
        hand.stop();
        if (mode != u"--goruntu-sayfa" && !zoomed) {
            QCoreApplication::exit(result);
            return;
        }
        // The operator chooses the second sheet's row.
        form.DBGrid1()->selectRow(1);
        QTimer::singleShot(500, [&] {
            varnel::SheetImagePane* pane = form.sheetPane();
            if (!pane || !pane->isVisible()) {
                std::fprintf(stderr, "varnel-shot: the sheet pane did not open\n");
                QCoreApplication::exit(1);
                return;
            }
            if (zoomed) {
                // Close on the doubtful marks, as the operator would look at them.
                for (int k = 0; k < 6; ++k) pane->view()->zoomBy(1.25);
                for (const varnel::SheetImage::Outline& o : pane->pages().front().bubbles)
                    if (o.state == varnel::SheetImage::Bubble::Doubtful) {
                        pane->view()->centerOn(o.x + o.width / 2, o.y + o.height / 2);
                        break;
                    }
            }
            QTimer::singleShot(
                100, [&out, pane] { QCoreApplication::exit(pane->grab().save(out) ? 0 : 1); });
        });
    });
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnel"));
    varnel::loadQtTurkish(app);
    const QStringList args = QCoreApplication::arguments();
    const QString mode = args.value(2);
    const bool image = mode == u"--goruntu-ayarlar" || mode == u"--goruntu-tarayici" ||
                       mode == u"--goruntu-soru" || mode == u"--goruntu-duzelt" ||
                       mode == u"--goruntu-sayfa" || mode == u"--goruntu-yakin";
    const bool known = mode.isEmpty() || mode == u"--baslangic" || mode == u"--ayarlar" ||
                       mode == u"--dosya" || image;
    if (args.size() < 2 || args.size() > 3 || !known) {
        std::fprintf(stderr,
                     "kullanım: varnel-shot ÇIKTI.png [--baslangic | --ayarlar | --dosya |\n"
                     "          --goruntu-ayarlar | --goruntu-tarayici | --goruntu-soru |\n"
                     "          --goruntu-duzelt |\n"
                     "          --goruntu-sayfa | --goruntu-yakin]\n");
        return 2;
    }
    const QString out = args[1];
    QTemporaryDir dir;
    const QString folder = dir.path();
    QFile::copy(QStringLiteral(VARNEL_SIM_OMRAPI), folder + u'/' + varnel::omrApiFileName());
    varnel::writeTextLines(folder + QStringLiteral("/sinav.fmt"), kForm);
    varnel::writeTextLines(folder + QStringLiteral("/deneme.fmt"), kForm.mid(0, 3));
    const varnel::sim::GeneratedDeck deck = varnel::sim::generateDeck(
        varnel::parseFormDefinition(kForm), classAnswers(image ? 6 : 400));
    if (!deck.ok()) {
        std::fprintf(stderr, "varnel-shot: %s\n", qPrintable(deck.error));
        return 1;
    }
    varnel::sim::writeDeckFile(folder + QStringLiteral("/sim-deck.txt"), deck.deck);
    QStringList settings(25, QString());
    settings[0] = QStringLiteral(" 2 ");  // USB
    settings[5] = QStringLiteral("dat");
    varnel::writeTextLines(folder + QStringLiteral("/sekonic.ini"), settings);
    const QString pages = folder + QStringLiteral("/taramalar");
    if (image) {
        if (!scanPages(folder, pages, deck)) return 1;
        QFile choice(folder + QStringLiteral("/goruntu.ini"));
        if (!choice.open(QIODevice::WriteOnly)) return 1;
        choice.write((QStringLiteral("okuyucu=goruntu\r\nkaynak=klasor\r\nklasor=") + pages +
                      QStringLiteral("\r\n"))
                         .toUtf8());
        choice.close();
    }
    if (mode == u"--goruntu-tarayici") {
        // SANE's own virtual scanners, the same on every machine.
        const QString sane = folder + QStringLiteral("/sane");
        QDir().mkpath(sane);
        for (const auto& [name, text] :
             {std::pair{"/dll.conf", "test\n"}, std::pair{"/test.conf", "number_of_devices 2\n"}}) {
            QFile conf(sane + QLatin1String(name));
            if (!conf.open(QIODevice::WriteOnly) || conf.write(text) < 0) return 1;
        }
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(sane));
    }

    varnel::MainForm form(folder);
    form.onEnd = [](int) {};
    form.show();
    form.Combo1()->setEditText(QStringLiteral("SINAV"));

    if (image) return imageShot(form, folder, mode, out);
    int result = 1;
    if (mode == u"--baslangic" || mode == u"--ayarlar") {
        if (mode == u"--ayarlar") form.button(QStringLiteral("Command3"))->click();
        QTimer::singleShot(300, [&] { QCoreApplication::exit(form.grab().save(out) ? 0 : 1); });
        return app.exec();
    }
    const bool fileDialog = mode == u"--dosya";
    if (fileDialog) {
        // Something for every column of the dialog's list: a folder and an earlier data file.
        QDir(folder).mkdir(QStringLiteral("arsiv"));
        varnel::writeTextLines(folder + QStringLiteral("/sinif-9b.dat"), {QStringLiteral("x")});
    }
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
            static_cast<QDialog*>(files)->accept();
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "varnel-shot: %s\n", qPrintable(box->text()));
            box->reject();
            return;
        }
        // Once the grid shows a good number of sheets.
        const QAbstractItemModel* rows = form.DBGrid1()->model();
        if (result != 0 && rows && rows->rowCount() >= 12) {
            result = form.grab().save(out) ? 0 : 1;
            form.button(QStringLiteral("Command12"))->click();
        }
    });
    hand.start();
    QTimer::singleShot(300, [&] {
        form.button(QStringLiteral("Command1"))->click();
        QCoreApplication::exit(result);
    });
    return app.exec();
}
