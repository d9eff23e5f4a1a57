// Which marks put a window in doubt, and the crop beside the question that outlines them.

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include "formdef/form_reader.h"
#include "image/doubtful_marks.h"
#include "image/page_reading.h"
#include "scans/page_scanner.h"
#include "sheet/sheet_code.h"
#include "sim/deck_generator.h"
#include "tests/support/gui_app.h"
#include "text/cp1254.h"
#include "text/textfile.h"

using namespace varnel;
using image::MarkCell;

namespace {

// Threshold 5. Window 1: one answer a line (lines 2-6, positions 1-5); window 2: one box of
// four; window 3: a value typed when the batch starts, never asked about.
const QString kForm = QStringLiteral(
    "20=48=5=D=*= =\n"
    "02=06=01=05=1=Y=ABCDE=T0=Cevaplar=\n"
    "08=08=01=04=1=K=ABCD=T0=Kitapçık=\n"
    "10=10=01=05=1=Y=ABCDE=D0=Ham=\n");

FormDefinition form() {
    return parseFormDefinition(splitTextLines(kForm));
}

}  // namespace

TEST(DoubtfulMarks, TheCellsThatPutAWindowInDoubt) {
    const FormDefinition f = form();
    ASSERT_EQ(image::formThreshold(f), 5);
    const struct {
        const char* what;
        std::vector<std::pair<MarkCell, int>> levels;  // every other cell 0
        int window;
        std::vector<MarkCell> cells;
    } cases[] = {
        {"a sure mark", {{{2, 1}, 15}}, 1, {}},
        {"as light as the threshold", {{{3, 4}, 5}}, 1, {{3, 4}}},
        {"one step below it", {{{3, 4}, 4}}, 1, {{3, 4}}},
        {"two steps below it", {{{3, 4}, 3}}, 1, {}},
        {"two marks a step apart: both", {{{4, 1}, 15}, {{4, 3}, 14}}, 1, {{4, 1}, {4, 3}}},
        {"two marks alike: the multiple mark, no doubt", {{{4, 1}, 15}, {{4, 3}, 15}}, 1, {}},
        {"a step apart in the box", {{{8, 2}, 12}, {{8, 4}, 11}}, 2, {{8, 2}, {8, 4}}},
        {"near the threshold and a step apart: each once",
         {{{5, 2}, 6}, {{5, 5}, 5}},
         1,
         {{5, 2}, {5, 5}}},
        {"a window never asked about", {{{10, 2}, 5}}, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MarkGrid grid;
        for (const auto& [cell, level] : c.levels)
            grid.set(cell.position - 1, cell.line - 1, level);
        EXPECT_EQ(image::doubtfulCells(f, c.window, grid, 5, false), c.cells);
        const std::vector<int> windows = image::doubtfulWindows(f, grid, 5, false);
        EXPECT_EQ(std::find(windows.begin(), windows.end(), c.window) != windows.end(),
                  !c.cells.empty());
    }
}

// The crop holds the window's field name, its row numbers and its whole bubbles, and outlines
// exactly the doubtful marks, over their bubbles.
TEST(DoubtfulMarks, TheCropOutlinesTheMarksInDoubt) {
    varnel::testing::guiApp();
    const FormDefinition f = form();
    const sim::GeneratedDeck deck = sim::generateDeck(f, {{{u"ABCDE"_qs, u"A"_qs}, {}}});
    ASSERT_TRUE(deck.ok()) << deck.error.toStdString();
    sim::DeckSheet sheet = deck.deck.sheets[0];
    sheet.front.set(3, 3,
                    5);  // line 4: a smudge on D beside its answer C, as light as the threshold
    scans::ScanOptions o;
    o.distortion = *scans::distortionNamed(u"clean"_qs);
    const QByteArray fmt = toCp1254(kForm);
    scans::PageScanner scanner(f, u"deneme"_qs, fmt, o);
    const std::vector<scans::ScannedPage> pages = scanner.scan(sheet);
    ASSERT_EQ(pages.size(), 1u);
    const cv::Mat raw(1, int(pages[0].bytes.size()), CV_8UC1,
                      const_cast<char*>(pages[0].bytes.data()));
    const cv::Mat grey = cv::imdecode(raw, cv::IMREAD_GRAYSCALE);
    const sheet::SheetGeometry g = *sheet::layoutSheet(f).sheet;
    const image::PageReading r =
        image::readPageImage(grey, {&f, &g, u"deneme"_qs, sheet::formChecksum(fmt)});
    ASSERT_TRUE(r.ok) << r.reason.toStdString();
    ASSERT_EQ(r.doubtful.size(), 1u);
    EXPECT_EQ(r.doubtful[0].window, 1);
    const PagePicture& p = r.doubtful[0].picture;
    ASSERT_FALSE(p.empty());
    ASSERT_EQ(p.marks.size(), 1u);
    const PictureMark& m = p.marks[0];
    // Inside the crop, and over the light mark: its middle grey, its outside paper.
    EXPECT_GE(m.x, 0);
    EXPECT_GE(m.y, 0);
    EXPECT_LE(m.x + m.width, p.width);
    EXPECT_LE(m.y + m.height, p.height);
    const auto at = [&](double x, double y) {
        return std::uint8_t(
            p.grey[qsizetype(std::lround(y)) * p.width + qsizetype(std::lround(x))]);
    };
    const double cx = m.x + m.width / 2, cy = m.y + m.height / 2;
    EXPECT_LT(at(cx, cy), 200);
    EXPECT_GT(at(cx, cy), 40);
    // Line 4 is the window's third line: two and a half line pitches and the name's margin
    // above the middle of its bubble; its D is the fourth position, three and a half pitches
    // and the numbers' margin from the left.
    const double k = p.width / (g.sides[0].windows[0].area.width + 0.75 * g.positionPitch);
    EXPECT_NEAR(cy / k, (0.65 + 2.5) * g.linePitch, 1.0);
    EXPECT_NEAR(cx / k, (0.5 + 3.5) * g.positionPitch, 1.0);
}
