// The window with the reader of page images: its choice in the settings panel (a folder or a
// scanner, kept in "goruntu.ini" while "sekonic.ini" keeps its lines), the part of the page
// beside the question about a doubtful mark, and the sheet pane of a chosen grid row; with
// another reader no pane appears.

#include <QAbstractItemView>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "formdef/form_reader.h"
#include "scans/page_scanner.h"
#include "sekonic_usb/omrapi_library.h"
#include "sheet/sheet_geometry.h"
#include "sim/deck_generator.h"
#include "tests/support/sim_folder.h"
#include "tests/support/started_window.h"
#include "tests/ui_driver.h"
#include "text/cp1254.h"
#include "text/textfile.h"
#include "ui/main_form.h"
#include "ui/sheet_image_pane.h"

using namespace varnel;
using namespace varnel::testing;

namespace {

const QString kForm = QStringLiteral(
    "20=48=5=D=*= =\n"
    "02=06=01=05=1=Y=ABCDE=T0=Cevaplar=\n"
    "08=08=01=04=1=K=ABCD=T0=Kitapçık=\n");

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Older than a file a scanner may still be writing.
    f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
}

QByteArray folderHash(const QString& dir) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files, QDir::Name)) {
        h.addData(f.fileName().toUtf8());
        h.addData(fileBytes(f.filePath()));
    }
    return h.result();
}

// "sekonic.ini" for the USB connection and a reader family (line 18).
void writeSettings(const QString& folder, const QString& family = u" 0 "_qs) {
    QStringList settings(25, QString());
    settings[0] = u" 2 "_qs;
    settings[5] = u"dat"_qs;
    settings[17] = family;
    ASSERT_TRUE(writeTextLines(folder + u"/sekonic.ini"_qs, settings));
}

template <class W>
W* child(const MainForm& window, const QString& name) {
    W* w = window.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

bool shown(const MainForm& window, const QString& name) {
    return !child<QWidget>(window, name)->isHidden();
}

// A program folder whose image reader reads two scanned sheets; the first has a mark as light
// as the threshold (window 1, line 4, "C"), which makes window 1 doubtful.
struct ScannedBatch {
    QTemporaryDir dir;
    sim::GeneratedDeck deck;
    QString pages() const { return dir.filePath(u"taramalar"_qs); }

    ScannedBatch() {
        app();
        const FormDefinition form = parseFormDefinition(splitTextLines(kForm));
        writeFile(dir.filePath(u"deneme.fmt"_qs), toCp1254(kForm));
        deck =
            sim::generateDeck(form, {{{u"ABCDE"_qs, u"A"_qs}, {}}, {{u"EDCBA"_qs, u"B"_qs}, {}}});
        EXPECT_TRUE(deck.ok()) << deck.error.toStdString();
        scans::PageScanner scanner(form, u"deneme"_qs, toCp1254(kForm), scans::ScanOptions{});
        QDir().mkpath(pages());
        for (std::size_t k = 0; k < deck.deck.sheets.size(); ++k) {
            sim::DeckSheet sheet = deck.deck.sheets[k];
            if (k == 0) sheet.front.set(2, 3, 5);
            for (const scans::ScannedPage& p : scanner.scan(sheet))
                writeFile(pages() + u'/' + p.fileName, p.bytes);
        }
        writeSettings(dir.path());
        EXPECT_TRUE(writeTextLines(dir.filePath(u"goruntu.ini"_qs),
                                   {u"okuyucu=goruntu"_qs, u"klasor="_qs + pages()}));
    }

    // "&Oku" through the window: the data file, the doubtful window answered Yes and
    // corrected, the empty tray answered No. `seen` looks at each dialog while it is open.
    void read(MainForm& window, const std::function<void(QWidget*)>& seen = {}) {
        window.Combo1()->setEditText(u"DENEME"_qs);
        DialogHand hand;
        hand.onDialog = [&](const SeenDialog&) {
            if (seen) seen(QApplication::activeModalWidget());
        };
        hand.answer({dir.filePath(u"cevap.dat"_qs), u"&Evet"_qs, u"ABCDE"_qs, u"&Hayır"_qs});
        window.button(u"Command1"_qs)->click();
        EXPECT_TRUE(hand.done()) << hand.texts().join(u" | "_qs).toStdString();
    }
};

}  // namespace

// The reader frame offers the image reader beside the family the settings file chose; the
// choice and the folder go to "goruntu.ini", "sekonic.ini" stays byte for byte as the panel
// writes it for that family, and the way back leaves it so too.
TEST(ImagePanel, ChoosingTheImageReaderKeepsSekonicIniAsItWas) {
    struct Case {
        const char* family;
        QString line18;
        QString fileOption, otherOption;
        QString label12;
    } cases[] = {
        {"Sekonic", u" 0 "_qs, u"Option2_9"_qs, u"Option2_8"_qs, QString()},
        {"Nanhao", u" 1 "_qs, u"Option2_8"_qs, u"Option2_9"_qs, u"Nanhao"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        app();
        QTemporaryDir dir;
        const QString scans = dir.filePath(u"taramalar"_qs);
        QDir().mkpath(scans);
        writeSettings(dir.path(), c.line18);
        const QString ini = dir.filePath(u"sekonic.ini"_qs);
        const QString choice = dir.filePath(u"goruntu.ini"_qs);
        QByteArray before;
        {
            const std::unique_ptr<MainForm> w = startedWindow(dir.path());
            w->button(u"Command3"_qs)->click();
            EXPECT_TRUE(shown(*w, u"FrameOkuyucu"_qs));
            EXPECT_TRUE(shown(*w, c.fileOption));
            EXPECT_FALSE(shown(*w, c.otherOption));
            EXPECT_TRUE(shown(*w, u"Option2_10"_qs));
            EXPECT_EQ(child<QRadioButton>(*w, u"Option2_10"_qs)->text(), u"Tarayıcı / Görüntü"_qs);
            EXPECT_FALSE(shown(*w, u"FrameGoruntu"_qs));
            w->button(u"Command4_3"_qs)->click();
            // Without the image reader no "goruntu.ini" is made.
            EXPECT_FALSE(QFile::exists(choice));
            before = fileBytes(ini);

            w->button(u"Command3"_qs)->click();
            w->button(u"Option2_10"_qs)->click();
            EXPECT_TRUE(shown(*w, u"FrameGoruntu"_qs));
            // A reader of pages has no port, speed, hand feed, imprinter or SR-410.
            for (const QString& frame : {u"FrameBaglanti"_qs, u"FrameSurat"_qs, u"FrameElle"_qs,
                                         u"FramePrinter"_qs, u"FrameSR410"_qs})
                EXPECT_FALSE(shown(*w, frame)) << frame.toStdString();
            EXPECT_TRUE(shown(*w, u"FrameHata"_qs));
            DialogHand hand;
            hand.answer(scans);
            w->button(u"CommandKlasor"_qs)->click();
            ASSERT_TRUE(hand.done());
            EXPECT_EQ(hand.seen().front().kind, u"file"_qs);
            EXPECT_EQ(hand.seen().front().title, u"Görüntü Klasörünü Seçin"_qs);
            EXPECT_EQ(child<QLineEdit>(*w, u"TextKlasor"_qs)->text(), scans);
            w->button(u"Command4_3"_qs)->click();
            EXPECT_EQ(child<QLabel>(*w, u"Label12"_qs)->text(), u"Görüntü"_qs);
            EXPECT_EQ(w->readerFamily(), u"Tarayıcı / Görüntü"_qs);
            EXPECT_EQ(w->settings().reader, ReaderKind::Image);
        }
        EXPECT_EQ(fileBytes(ini), before);
        EXPECT_EQ(fileBytes(choice),
                  u"okuyucu=goruntu\r\nkaynak=klasor\r\nklasor=%1\r\ntarayici=\r\n"_qs.arg(scans)
                      .toUtf8());

        // The next start shows the choice; the family of the file takes over again.
        const std::unique_ptr<MainForm> w = startedWindow(dir.path());
        w->button(u"Command3"_qs)->click();
        EXPECT_TRUE(child<QRadioButton>(*w, u"Option2_10"_qs)->isChecked());
        EXPECT_TRUE(shown(*w, c.fileOption));
        EXPECT_EQ(child<QLineEdit>(*w, u"TextKlasor"_qs)->text(), scans);
        w->button(c.fileOption)->click();
        EXPECT_FALSE(shown(*w, u"FrameGoruntu"_qs));
        EXPECT_TRUE(shown(*w, u"FrameBaglanti"_qs));
        w->button(u"Command4_3"_qs)->click();
        EXPECT_EQ(child<QLabel>(*w, u"Label12"_qs)->text(), c.label12);
        EXPECT_EQ(fileBytes(ini), before);
        EXPECT_TRUE(fileBytes(choice).startsWith("okuyucu=sekonic\r\n"));
        EXPECT_NE(w->settings().reader, ReaderKind::Image);
    }
}

namespace {

// SANE reads its configuration once a process: each of these tests runs in its own (as CTest
// runs them), and one run after the other in the same process is skipped.
bool saneConfigured(const QByteArray& backends, QTemporaryDir& config) {
    static bool used = false;
    if (used) return false;
    used = true;
    QFile dll(config.filePath(u"dll.conf"_qs));
    if (!dll.open(QIODevice::WriteOnly)) return false;
    dll.write(backends);
    dll.close();
    qputenv("SANE_CONFIG_DIR", config.path().toLocal8Bit());
    return true;
}

// The settings panel open on a fresh program folder, the reader of page images chosen.
std::unique_ptr<MainForm> panelWithImageReader(const QString& folder) {
    app();
    writeSettings(folder);
    std::unique_ptr<MainForm> w = startedWindow(folder);
    w->button(u"Command3"_qs)->click();
    w->button(u"Option2_10"_qs)->click();
    return w;
}

}  // namespace

// The scanners are those SANE lists (here its "test" backend's two); the chosen one's name
// goes to "goruntu.ini".
TEST(ImagePanel, ScannersAreListedFromSane) {
    QTemporaryDir config;
    if (!saneConfigured("test\n", config)) GTEST_SKIP() << "SANE already set up in this process";
    QTemporaryDir dir;
    const std::unique_ptr<MainForm> w = panelWithImageReader(dir.path());
    auto* scanners = child<QComboBox>(*w, u"ComboTarayici"_qs);
    EXPECT_FALSE(scanners->isEnabled());
    w->button(u"OptionTarayici"_qs)->click();
    EXPECT_TRUE(scanners->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(*w, u"TextKlasor"_qs)->isEnabled());
    QStringList names;
    for (int i = 0; i < scanners->count(); ++i) names << scanners->itemData(i).toString();
    EXPECT_EQ(names, (QStringList{u"test:0"_qs, u"test:1"_qs}));
    // Maker and model, then the name that tells two alike apart; the kind in the tip.
    EXPECT_EQ(scanners->itemText(1), u"Noname frontend-tester (test:1)"_qs);
    EXPECT_EQ(scanners->itemData(1, Qt::ToolTipRole).toString(), u"test:1: virtual device"_qs);
    EXPECT_GE(scanners->view()->minimumWidth(),
              scanners->fontMetrics().horizontalAdvance(scanners->itemText(1)));
    scanners->setCurrentIndex(1);
    w->button(u"Command4_3"_qs)->click();
    EXPECT_EQ(fileBytes(dir.filePath(u"goruntu.ini"_qs)),
              "okuyucu=goruntu\r\nkaynak=tarayici\r\nklasor=\r\ntarayici=test:1\r\n");
}

TEST(ImagePanel, NoScannerFoundIsSaidInTurkish) {
    QTemporaryDir config;
    if (!saneConfigured("", config)) GTEST_SKIP() << "SANE already set up in this process";
    QTemporaryDir dir;
    const std::unique_ptr<MainForm> w = panelWithImageReader(dir.path());
    DialogHand hand;
    hand.answer(u"Tamam"_qs);
    w->button(u"OptionTarayici"_qs)->click();
    ASSERT_TRUE(hand.done());
    EXPECT_TRUE(hand.seen().front().text.startsWith(u"Tarayıcı bulunamadı.\r"_qs))
        << hand.seen().front().text.toStdString();
    EXPECT_EQ(child<QComboBox>(*w, u"ComboTarayici"_qs)->count(), 0);
    // "Bul" looks again, and says so again.
    hand.answer(u"Tamam"_qs);
    w->button(u"CommandTarayici"_qs)->click();
    EXPECT_TRUE(hand.done());
    EXPECT_EQ(hand.seen().size(), 2u);
}

// The question about the doubtful window shows that window's part of the page beside it, and
// the correction box too: pixel for pixel at 96 dpi, half as large again at 144 (run by CTest
// at both), unless the screen is too small for that; the questions after it show none.
TEST(ImageWindow, TheDoubtfulQuestionShowsThePartOfThePage) {
    ScannedBatch b;
    const std::unique_ptr<MainForm> w = startedWindow(b.dir.path());
    const double dpi = qEnvironmentVariableIsSet("VARNEL_TEST_DPI")
                           ? qEnvironmentVariableIntValue("VARNEL_TEST_DPI")
                           : 96;
    ASSERT_EQ(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX()), dpi);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QPixmap asked, typed, after;
    QString source, prompt;
    QRect box;
    b.read(*w, [&](QWidget* modal) {
        if (auto* m = qobject_cast<QMessageBox*>(modal)) {
            if (m->text() == u"Hatalı kodlanan alanlar var! Kaydedilsin mi?"_qs) {
                asked = m->iconPixmap();
                source = m->informativeText();
                box = m->frameGeometry();
            } else {
                after = m->iconPixmap();
            }
        } else if (auto* in = qobject_cast<QInputDialog*>(modal)) {
            if (auto* l = in->findChild<QLabel*>(u"PagePicture"_qs)) typed = l->pixmap();
            prompt = in->labelText();
        }
    });
    EXPECT_EQ(source, u"0001-a.png, pencere 1: Cevaplar"_qs);
    EXPECT_EQ(prompt, u"Lütfen yazınız"_qs);
    ASSERT_FALSE(asked.isNull());
    EXPECT_FALSE(typed.isNull());
    EXPECT_TRUE(after.isNull());
    // Window 1's part of the sheet shown larger than printed (at least one and a half times),
    // the box on the screen.
    const sheet::SheetLayout layout =
        sheet::layoutSheet(parseFormDefinition(splitTextLines(kForm)));
    ASSERT_TRUE(layout.sheet);
    const double areaMm = layout.sheet->sides[0].windows[0].area.height;
    for (const QPixmap& picture : {asked, typed}) {
        const double shownMm = (picture.deviceIndependentSize().height() - 2) / dpi * 25.4;
        EXPECT_GE(shownMm, 1.5 * areaMm) << shownMm << " mm on the screen for " << areaMm;
    }
    EXPECT_LE(box.width(), screen.width());
    EXPECT_LE(box.height(), screen.height());
    // Some of it is pencil.
    const QImage pixels = asked.toImage().convertToFormat(QImage::Format_Grayscale8);
    int dark = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) dark += qGray(pixels.pixel(x, y)) < 60;
    EXPECT_GT(dark, pixels.width() * pixels.height() / 40);
    // The doubtful mark outlined in the sheet pane's orange.
    const QImage colour = asked.toImage().convertToFormat(QImage::Format_RGB32);
    int orange = 0;
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x) {
            const QRgb c = colour.pixel(x, y);
            orange += qRed(c) > 200 && qGreen(c) > 70 && qGreen(c) < 160 && qBlue(c) < 80;
        }
    EXPECT_GT(orange, 40);
}

// A chosen row shows its sheet's page with every bubble outlined by what the reader made of
// it; the wheel, the keys and the buttons zoom; "&Sil" removes the row and leaves the scans.
TEST(ImageWindow, AChosenRowShowsItsPageAndSilKeepsTheScans) {
    ScannedBatch b;
    const std::unique_ptr<MainForm> w = startedWindow(b.dir.path());
    b.read(*w);
    QTableView* grid = w->DBGrid1();
    ASSERT_NE(grid->model(), nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // Reading selects the last row; that is no choice of the operator's.
    QCoreApplication::processEvents();
    EXPECT_EQ(w->sheetPane(), nullptr);
    const QByteArray scans = folderHash(b.pages());

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    QCoreApplication::processEvents();
    SheetImagePane* pane = w->sheetPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->sira(), 1);
    ASSERT_EQ(pane->pages().size(), 1u);
    int counts[3] = {0, 0, 0};
    for (const SheetImage::Outline& o : pane->pages().front().bubbles) ++counts[int(o.state)];
    // 25 bubbles of window 1 and 4 of window 2: A, B, D, E and booklet A read, the light C
    // doubtful.
    EXPECT_EQ(counts[int(SheetImage::Bubble::Read)], 5);
    EXPECT_EQ(counts[int(SheetImage::Bubble::Doubtful)], 1);
    EXPECT_EQ(counts[int(SheetImage::Bubble::Blank)], 23);
    EXPECT_EQ(pane->findChild<QLabel*>(u"SheetImageCaption"_qs)->text(), u"Sıra 1: 0001-a.png"_qs);

    EXPECT_TRUE(pane->fitted());
    const double whole = pane->zoom();
    QTest::keyClick(pane->view(), Qt::Key_Plus);
    EXPECT_NEAR(pane->zoom(), whole * 1.25, 1e-6);
    pane->findChild<QAbstractButton*>(u"CommandBuyut"_qs)->click();
    EXPECT_NEAR(pane->zoom(), whole * 1.25 * 1.25, 1e-6);
    QTest::keyClick(pane->view(), Qt::Key_Minus);
    EXPECT_FALSE(pane->fitted());
    QTest::keyClick(pane->view(), Qt::Key_0);
    EXPECT_TRUE(pane->fitted());
    EXPECT_NEAR(pane->zoom(), whole, 1e-6);
    const QPointF middle = QRectF(pane->view()->viewport()->rect()).center();
    QWheelEvent wheel(middle, pane->view()->viewport()->mapToGlobal(middle), {}, {0, 240},
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pane->view()->viewport(), &wheel);
    EXPECT_NEAR(pane->zoom(), whole * 1.25 * 1.25, 1e-6);

    // The keyboard moves to the next row, and the pane follows.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->sira(), 2);

    grid->selectRow(0);
    QCoreApplication::processEvents();
    w->button(u"Command13"_qs)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(pane->sira(), 2);
    EXPECT_EQ(folderHash(b.pages()), scans);
}

// With a dedicated reader choosing a row shows nothing, as before.
TEST(ImageWindow, OtherReadersShowNoPane) {
    app();
#ifndef VARNEL_SIM_OMRAPI
    GTEST_SKIP() << "no simulated OMRAPI";
#else
    SimFolder folder(VARNEL_SIM_OMRAPI, omrApiFileName());
    const QStringList form{u"40=48=5=D=*= ="_qs, u"05=05=01=05=x=Y=ABCDE=Q1=Cevap="_qs};
    ASSERT_TRUE(writeTextLines(folder.filePath(u"sinav.fmt"_qs), form));
    const sim::GeneratedDeck deck =
        sim::generateDeck(parseFormDefinition(form), {{{u"A"_qs}, {}}, {{u"B"_qs}, {}}});
    ASSERT_TRUE(sim::writeDeckFile(folder.filePath(u"sim-deck.txt"_qs), deck.deck));
    writeSettings(folder.path());
    const std::unique_ptr<MainForm> w = startedWindow(folder.path());
    w->Combo1()->setEditText(u"SINAV"_qs);
    DialogHand hand;
    hand.answer({folder.filePath(u"sonuc.dat"_qs), u"&Hayır"_qs});
    w->button(u"Command1"_qs)->click();
    ASSERT_TRUE(hand.done());
    QTableView* grid = w->DBGrid1();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(w->sheetPane(), nullptr);
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_TRUE(top == w.get() || !top->isVisible()) << top->objectName().toStdString();
#endif
}

// A two-sided sheet shows its front first and its back on "Arka Yüz", each with its own marks.
TEST(ImageWindow, ATwoSidedSheetShowsBothSides) {
    app();
    QTemporaryDir dir;
    const QString text = QStringLiteral(
        "20=48=5=D=*= =\n"
        "02=06=01=05=1=Y=ABCDE=T0=Cevaplar=\n"
        "/02=06=01=05=1=Y=ABCDE=T0=Arka=\n");
    const FormDefinition form = parseFormDefinition(splitTextLines(text));
    writeFile(dir.filePath(u"iki.fmt"_qs), toCp1254(text));
    sim::GeneratorOptions both;
    both.doubleSidedPaper = true;
    const sim::GeneratedDeck deck =
        sim::generateDeck(form, {{{u"ABCDE"_qs, u"E D  "_qs}, {}}}, both);
    ASSERT_TRUE(deck.ok()) << deck.error.toStdString();
    scans::PageScanner scanner(form, u"iki"_qs, toCp1254(text), scans::ScanOptions{});
    const QString pages = dir.filePath(u"taramalar"_qs);
    QDir().mkpath(pages);
    for (const scans::ScannedPage& p : scanner.scan(deck.deck.sheets[0]))
        writeFile(pages + u'/' + p.fileName, p.bytes);
    writeSettings(dir.path());
    ASSERT_TRUE(writeTextLines(dir.filePath(u"goruntu.ini"_qs),
                               {u"okuyucu=goruntu"_qs, u"klasor="_qs + pages}));
    const std::unique_ptr<MainForm> w = startedWindow(dir.path());
    w->Combo1()->setEditText(u"IKI"_qs);
    DialogHand hand;
    hand.answer({dir.filePath(u"cevap.dat"_qs), u"&Hayır"_qs});
    w->button(u"Command1"_qs)->click();
    ASSERT_TRUE(hand.done()) << hand.texts().join(u" | "_qs).toStdString();
    QTableView* grid = w->DBGrid1();
    ASSERT_EQ(grid->model()->rowCount(), 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    QCoreApplication::processEvents();
    SheetImagePane* pane = w->sheetPane();
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->pages().size(), 2u);
    auto* caption = pane->findChild<QLabel*>(u"SheetImageCaption"_qs);
    auto read = [&](int side) {
        int n = 0;
        for (const SheetImage::Outline& o : pane->pages()[std::size_t(side)].bubbles)
            n += o.state == SheetImage::Bubble::Read;
        return n;
    };
    EXPECT_EQ(pane->side(), 0);
    EXPECT_EQ(caption->text(), u"Sıra 1: 0001-a.png"_qs);
    EXPECT_EQ(read(0), 5);
    pane->showSide(1);
    EXPECT_EQ(caption->text(), u"Sıra 1: 0001-b.png"_qs);
    EXPECT_EQ(read(1), 2);
}
