// One whole batch through the window: "&Oku" on the simulated USB reader, the questions
// answered in the window's dialogs, "&Dur", "Devam", and "Çı&kış" with the data file.

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>

#include "batch/program_state.h"
#include "formdef/form_reader.h"
#include "sekonic_usb/omrapi_library.h"
#include "sim/deck_generator.h"
#include "tests/support/sim_folder.h"
#include "tests/support/started_window.h"
#include "tests/ui_driver.h"
#include "text/textfile.h"
#include "ui/main_form.h"
#include "ui/picture_box.h"

using namespace varnel;
using namespace varnel::testing;

namespace {

// Key number on lines 1-3 (positions 1-10 stand for 0-9), a letter answer on line 5.
const QStringList kForm{u"40=48=5=D=*= ="_qs, u"01=03=01=10=x=Y=0123456789=E1=Numara="_qs,
                        u"05=05=01=05=x=Y=ABCDE=Q1=Cevap="_qs};

// "sekonic.ini" for the USB connection and the Sekonic family, every other line empty.
bool writeUsbSettings(const QString& folder) {
    // The number of lines matters: ReaderRefusedEndsTheProgramAtOnce expects to find exactly these
    // 25 when the exit has not run.
    QStringList settings(25, QString());
    settings[0] = u" 2 "_qs;
    settings[5] = u"dat"_qs;
    return writeTextLines(folder + u"/sekonic.ini"_qs, settings);
}

}  // namespace

// With "merkez.ini" the label beside the sheet count shows what waits for the center, here
// one that cannot be reached (nothing waits yet).
TEST(WindowBatch, CenterLabelShowsTheSheetsThatWait) {
    // The application has to exist before the first widget; app() makes it on the first call and
    // returns the same one afterwards.
    app();
    QTemporaryDir dir;
    ASSERT_TRUE(writeUsbSettings(dir.path()));
    ASSERT_TRUE(writeTextLines(
        dir.filePath(u"merkez.ini"_qs),
        {u"conninfo=host=/nonexistent-varnel dbname=sinav user=a"_qs, u"station=a"_qs}));
    const std::unique_ptr<MainForm> window = startedWindow(dir.path());
    auto* label = window->findChild<QLabel*>(u"LabelMerkez"_qs);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(label->text().startsWith(u"Merkeze giden: 0"_qs)) << label->text().toStdString();
}

TEST(WindowBatch, ReadStopContinueAndExit) {
    app();
#ifndef VARNEL_SIM_OMRAPI
    GTEST_SKIP() << "no simulated OMRAPI";
#else
    SimFolder folder(VARNEL_SIM_OMRAPI, omrApiFileName());
    ASSERT_TRUE(writeTextLines(folder.filePath(u"sinav.fmt"_qs), kForm));
    const FormDefinition form = parseFormDefinition(kForm);
    std::vector<sim::SheetAnswers> sheets;
    const std::pair<const char16_t*, const char16_t*> answers[] = {
        {u"101", u"A"}, {u"102", u"B"}, {u"103", u"C"}, {u"104", u"D"}, {u"105", u"E"}};
    for (const auto& [number, letter] : answers)
        sheets.push_back({{QString::fromUtf16(number), QString::fromUtf16(letter)}, {}});
    const sim::GeneratedDeck deck = sim::generateDeck(form, sheets);
    ASSERT_TRUE(deck.ok()) << deck.error.toStdString();
    ASSERT_TRUE(sim::writeDeckFile(folder.filePath(u"sim-deck.txt"_qs), deck.deck));
    // USB, Sekonic.
    ASSERT_TRUE(writeUsbSettings(folder.path()));

    MainForm window(folder.path());
    int endCode = -1;
    window.onEnd = [&](int code) { endCode = code; };
    window.show();
    window.Combo1()->setEditText(u"SINAV"_qs);

    DialogHand hand;
    // The enabling of the batch's controls: "&Oku", "Çı&kış", "&Ayarlar", "&Sil", the form
    // list, "Besle" (which would run a reader's service inside the batch), "&Dur".
    const char16_t* controls[] = {u"Command1", u"Command2", u"Command3", u"Command13",
                                  u"Combo1",   u"Command6", u"Command12"};
    auto enabling = [&] {
        std::vector<bool> on;
        for (const char16_t* name : controls)
            on.push_back(window.control(QString::fromUtf16(name))->isEnabled());
        return on;
    };
    const std::vector<bool> running{false, false, false, false, false, false, true};
    const std::vector<bool> idle{true, true, true, true, true, true, false};
    bool stopped = false;
    std::vector<bool> seenRunning;
    hand.onTick = [&] {
        if (QApplication::activeModalWidget()) return;
        auto* count = window.findChild<QLabel*>(u"Label2_0"_qs);
        if (!stopped && count->text() == u"2"_qs && window.button(u"Command12"_qs)->isEnabled()) {
            stopped = true;
            seenRunning = enabling();
            window.button(u"Command12"_qs)->click();
        }
    };
    const QString dataFile = folder.filePath(u"sonuc.dat"_qs);
    hand.answer({dataFile});
    window.button(u"Command1"_qs)->click();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(seenRunning, running);
    EXPECT_EQ(enabling(), idle);
    EXPECT_EQ(window.button(u"Command1"_qs)->text(), u"&Devam"_qs);
    // "&Dur" was pressed while the third sheet was in hand: it is kept, then the batch stops.
    EXPECT_EQ(window.DBGrid1()->model()->rowCount(), 3);
    EXPECT_EQ(window.Data1Caption()->text(), u"Sayac: 3 / 3"_qs);

    // "Devam" reads the rest; the empty tray is answered "&Hayır", with every stored sheet
    // in the grid while the question is open.
    int rowsAtQuestion = -1;
    hand.onDialog = [&](const SeenDialog&) {
        rowsAtQuestion = window.DBGrid1()->model() ? window.DBGrid1()->model()->rowCount() : -1;
    };
    // The grid takes the new sheets on at its end and never reads the table again meanwhile.
    QAbstractItemModel* gridModel = window.DBGrid1()->model();
    int gridResets = 0;
    QObject::connect(gridModel, &QAbstractItemModel::modelReset, [&] { ++gridResets; });
    hand.answer({u"&Hayır"_qs});
    window.button(u"Command1"_qs)->click();
    EXPECT_TRUE(hand.done());
    EXPECT_EQ(window.DBGrid1()->model(), gridModel);
    EXPECT_EQ(gridResets, 0);
    ASSERT_EQ(hand.seen().size(), 2u);
    EXPECT_EQ(hand.seen()[0].kind, u"file"_qs);
    EXPECT_EQ(hand.seen()[0].title, u"Dosya Aç"_qs);
    EXPECT_EQ(hand.seen()[1].buttons, (QStringList{u"&Evet"_qs, u"&Hayır"_qs}));
    EXPECT_EQ(rowsAtQuestion, 5);
    EXPECT_EQ(enabling(), idle);
    EXPECT_EQ(window.findChild<QLabel*>(u"Label2_0"_qs)->text(), u"5"_qs);
    EXPECT_EQ(window.findChild<QLabel*>(u"Label12"_qs)->text().trimmed(), u"SIMULE OMR"_qs);
    EXPECT_TRUE(window.findChild<QLabel*>(u"Label13"_qs)->text().endsWith(u"sonuc.dat"_qs));
    ASSERT_NE(window.DBGrid1()->model(), nullptr);
    EXPECT_EQ(window.DBGrid1()->model()->rowCount(), 5);
    EXPECT_EQ(window.DBGrid1()->model()->headerData(0, Qt::Horizontal).toString(), u"Numara"_qs);
    // FieldSize 3 x 170 twips is 34 pixels, widened to show the whole caption.
    const QHeaderView* header = window.DBGrid1()->horizontalHeader();
    EXPECT_GE(window.DBGrid1()->columnWidth(0), 34);
    EXPECT_GT(window.DBGrid1()->columnWidth(0),
              header->fontMetrics().horizontalAdvance(u"Numara"_qs));
    EXPECT_TRUE(window.DBGrid1()->isColumnHidden(2));  // "Sira"
    EXPECT_EQ(window.Data1Caption()->text(), u"Sayac: 5 / 5"_qs);
    // The display panel shows the ruler of the last sheet.
    const QImage& panel = window.displayPanel()->image();
    int inked = 0;
    for (int y = 0; y < panel.height(); ++y)
        for (int x = 0; x < panel.width(); ++x) inked += panel.pixelColor(x, y) == Qt::black;
    EXPECT_GT(inked, 100);

    window.button(u"Command2"_qs)->click();
    EXPECT_EQ(endCode, 0);
    QFile data(dataFile);
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    EXPECT_EQ(data.readAll(), (deck.dataLines.join(u"\r\n"_qs) + u"\r\n"_qs).toLatin1());
    const QStringList ini = readTextLines(folder.filePath(u"sekonic.ini"_qs)).value();
    EXPECT_EQ(ini.back(), u"SINAV"_qs);
#endif
}

TEST(WindowGrid, ShowsLeftRowsCountsAndDeletesWithSil) {
    app();
    QTemporaryDir dir;
    QStringList lines{u"40=48=5=D="_qs};
    // arg() replaces every %1 with the number padded to two digits, so i = 3 gives
    // "03=03=01=02=x=Y=AB=Q=Alan03=": one field for each line, twelve in all.
    for (int i = 1; i <= 12; ++i)
        lines.append(QStringLiteral("%1=%1=01=02=x=Y=AB=Q=Alan%1=").arg(i, 2, 10, QChar(u'0')));
    const FormDefinition form = parseFormDefinition(lines);
    {
        // The block ends this object before the window opens the same folder, so the window has to
        // find the rows in what was stored there.
        ResultsDb db;
        db.open(dir.path());
        ASSERT_TRUE(db.rebuild(form));
        for (int r = 1; r <= 17; ++r) {
            // All twelve texts of a record are its own number, so a single cell is enough to tell
            // which record a row shows.
            QStringList texts(12, QStringLiteral("%1").arg(r));
            ASSERT_TRUE(db.addRecord(texts, r));
        }
    }
    const std::unique_ptr<MainForm> window = startedWindow(dir.path());
    QTableView* grid = window->DBGrid1();
    ASSERT_NE(grid->model(), nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 17);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), u"Alan01"_qs);
    EXPECT_EQ(grid->model()->headerData(11, Qt::Horizontal).toString(), u"Alan12"_qs);
    // Twelve fields fill columns 0 to 11; the one after them is not meant for the operator.
    EXPECT_TRUE(grid->isColumnHidden(12));
    EXPECT_EQ(window->Data1Caption()->text(), u"Sayac: 1 / 17"_qs);
    // Rows count from 0 and the caption from 1, so row 2 reads "3 / 17".
    grid->selectRow(2);
    EXPECT_EQ(window->Data1Caption()->text(), u"Sayac: 3 / 17"_qs);
    window->button(u"Command13"_qs)->click();
    EXPECT_EQ(grid->model()->rowCount(), 16);
    // The position stays while the total drops: record 3 is gone, and record 4 has moved up into
    // row 2.
    EXPECT_EQ(window->Data1Caption()->text(), u"Sayac: 3 / 16"_qs);
    EXPECT_EQ(grid->model()->index(2, 0).data().toString().trimmed(), u"4"_qs);
    // Asks the stored results as well, since the grid alone could drop a row that is still kept.
    EXPECT_EQ(window->state().results.recordCount(), 16);
}

TEST(WindowBatch, ReaderRefusedEndsTheProgramAtOnce) {
    app();
#ifndef VARNEL_SIM_OMRAPI
    GTEST_SKIP() << "no simulated OMRAPI";
#else
    SimFolder folder(VARNEL_SIM_OMRAPI, omrApiFileName());
    ASSERT_TRUE(writeTextLines(folder.filePath(u"sinav.fmt"_qs), kForm));
    sim::GeneratedDeck deck =
        sim::generateDeck(parseFormDefinition(kForm), {{{u"101"_qs, u"A"_qs}, {}}});
    // Makes the simulated reader refuse to open, so the batch fails before any sheet is read.
    deck.deck.setup.openFailures = 5;
    ASSERT_TRUE(sim::writeDeckFile(folder.filePath(u"sim-deck.txt"_qs), deck.deck));
    ASSERT_TRUE(writeUsbSettings(folder.path()));

    MainForm window(folder.path());
    int endCode = -1;
    window.onEnd = [&](int code) { endCode = code; };
    window.show();
    window.Combo1()->setEditText(u"SINAV"_qs);
    DialogHand hand;
    // The first reply goes to the file dialog, the second declines the question that follows the
    // refusal.
    hand.answer({folder.filePath(u"sonuc.dat"_qs), u"&Hayır"_qs});
    window.button(u"Command1"_qs)->click();
    EXPECT_TRUE(hand.done());
    // 1 marks the failed start; the normal exit in ReadStopContinueAndExit gives 0.
    EXPECT_EQ(endCode, 1);
    EXPECT_TRUE(window.ended());
    EXPECT_FALSE(window.isVisible());
    // Nothing of the exit ran: no data file, no form name after the settings.
    EXPECT_FALSE(QFile::exists(folder.filePath(u"sonuc.dat"_qs)));
    EXPECT_EQ(readTextLines(folder.filePath(u"sekonic.ini"_qs)).value().size(), 25);
    // A window that has ended takes no more clicks.
    window.button(u"Command2"_qs)->click();
    // A normal exit would have put 0 here, so the unchanged 1 shows that the click did nothing.
    EXPECT_EQ(endCode, 1);
#endif
}

TEST(WindowGrid, ScrolledToTheEndTheTopRowIsWhole) {
    app();
    QTemporaryDir dir;
    QStringList lines{u"40=48=5=D="_qs, u"01=01=01=02=x=Y=AB=Q=Alan="_qs};
    {
        ResultsDb db;
        db.open(dir.path());
        ASSERT_TRUE(db.rebuild(parseFormDefinition(lines)));
        // Forty rows, more than the grid can show at once; otherwise there would be nothing to
        // scroll.
        for (int r = 1; r <= 40; ++r) ASSERT_TRUE(db.addRecord({u"A"_qs}, r));
    }
    const std::unique_ptr<MainForm> window = startedWindow(dir.path());
    QTableView* grid = window->DBGrid1();
    EXPECT_EQ(grid->verticalScrollMode(), QAbstractItemView::ScrollPerItem);
    grid->scrollToBottom();
    // Lets pending layout and scroll events finish before positions are measured.
    QCoreApplication::processEvents();
    const int top = grid->rowAt(0);
    // rowAt(0) is the row at the upper edge of the viewport; above 0 means that the grid really
    // scrolled.
    EXPECT_GT(top, 0);
    // A row cut at the top would have a negative position.
    EXPECT_EQ(grid->rowViewportPosition(top), 0);
    // The last row is whole too; what is left over stays empty below it.
    EXPECT_LE(grid->rowViewportPosition(39) + grid->rowHeight(39), grid->viewport()->height());
    // rowAt gives -1 where no row lies, so the lowest pixel line has to be empty space.
    EXPECT_EQ(grid->rowAt(grid->viewport()->height() - 1), -1);
}

TEST(WindowGrid, AfterTheExportTheGridShowsNoColumnsUntilABatch) {
    app();
    QTemporaryDir dir;
    QStringList lines{u"40=48=5=D="_qs, u"01=01=01=02=x=Y=AB=Q=Alan1="_qs,
                      u"02=02=01=02=x=Y=AB=Q=Alan2="_qs};
    {
        // Stores one record and exports it without a window, so the window below starts in the
        // state that a finished batch leaves behind.
        ResultsDb db;
        db.open(dir.path());
        ASSERT_TRUE(db.rebuild(parseFormDefinition(lines)));
        ASSERT_TRUE(db.addRecord({u"A"_qs, u"B"_qs}, 1));
        ExportOptions options;
        options.dataFile = dir.filePath(u"sonuc.dat"_qs);
        options.DataExtension = u"dat"_qs;
        ASSERT_TRUE(db.exportRows(options).ok);
    }
    const std::unique_ptr<MainForm> window = startedWindow(dir.path());
    QTableView* grid = window->DBGrid1();
    // The model is there even after the export; the grid looks empty because it has no rows and
    // its columns and header are hidden.
    ASSERT_NE(grid->model(), nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    for (int j = 0; j < grid->model()->columnCount(); ++j)
        EXPECT_TRUE(grid->isColumnHidden(j)) << j;
    EXPECT_FALSE(grid->horizontalHeader()->isVisible());
}
