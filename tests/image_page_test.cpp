// Pages made by the simulated scanner from a deck, read back: the sheet found from its own
// marks under every distortion set, every bubble's level on the right side of the threshold,
// and the reader's rule for ticks, crosses and partial fills.

#include <gtest/gtest.h>

#include <QFile>
#include <opencv2/imgcodecs.hpp>

#include "decode/tip_decoders.h"
#include "formdef/form_reader.h"
#include "image/doubtful_marks.h"
#include "image/page_reading.h"
#include "scans/page_scanner.h"
#include "sheet/sheet_code.h"
#include "sim/deck.h"
#include "tests/support/gui_app.h"
#include "text/cp1254.h"
#include "text/textfile.h"

using namespace varnel;

namespace {

struct Sample {
    FormDefinition form;
    QByteArray bytes;
    sheet::SheetGeometry geometry;
    image::PageExpect expect;
};

Sample sample(const QString& name) {
    Sample s;
    QFile f(QStringLiteral(VARNEL_SOURCE_DIR "/samples/") + name + QStringLiteral(".fmt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    s.bytes = f.readAll();
    s.form = parseFormDefinition(splitTextLines(fromCp1254(s.bytes)));
    s.geometry = *sheet::layoutSheet(s.form).sheet;
    s.expect = {&s.form, &s.geometry, name, sheet::formChecksum(s.bytes)};
    return s;
}

cv::Mat decodeBytes(const QByteArray& bytes) {
    const cv::Mat raw(1, int(bytes.size()), CV_8UC1, const_cast<char*>(bytes.data()));
    return cv::imdecode(raw, cv::IMREAD_GRAYSCALE);
}

}  // namespace

TEST(ImagePage, EveryDistortionReadsTheMarks) {
    varnel::testing::guiApp();
    Sample s = sample(QStringLiteral("sinav"));
    s.expect.form = &s.form;
    s.expect.geometry = &s.geometry;
    QFile deckFile(QStringLiteral(VARNEL_SOURCE_DIR "/tools/sheet-pictures.deck"));
    ASSERT_TRUE(deckFile.open(QIODevice::ReadOnly));
    const sim::Deck deck = *sim::parseDeck(fromCp1254(deckFile.readAll())).deck;
    const int t = image::formThreshold(s.form);
    for (const QString& set : {u"clean"_qs, u"scanner"_qs, u"bilevel"_qs, u"phone"_qs}) {
        for (int dpi : {150, 200, 300}) {
            scans::ScanOptions o;
            o.dpi = dpi;
            o.distortion = *scans::distortionNamed(set);
            scans::PageScanner scanner(s.form, u"sinav"_qs, s.bytes, o);
            const std::vector<scans::ScannedPage> pages = scanner.scan(deck.sheets[0]);
            const cv::Mat grey = decodeBytes(pages[0].bytes);
            const image::PageReading r = image::readPageImage(grey, s.expect);
            ASSERT_TRUE(r.ok) << set.toStdString() << dpi << " " << r.reason.toStdString();
            int wrong = 0;
            for (const image::BubbleRead& b : r.bubbles) {
                const int want = deck.sheets[0].front.level(b.position - 1, b.line - 1);
                if ((want > t) != (b.level > t)) {
                    ++wrong;
                    ADD_FAILURE() << set.toStdString() << " " << dpi << " line " << b.line
                                  << " position " << b.position << " deck " << want << " read "
                                  << b.level;
                }
            }
            std::string doubt;
            for (const DoubtfulWindow& d : r.doubtful) doubt += " " + std::to_string(d.window);
            std::printf("%s %d: wrong %d doubtful%s\n", set.toUtf8().constData(), dpi, wrong,
                        doubt.c_str());
        }
    }
}

// The rule for ticks and crosses: pencil that covers a sixth of a bubble's inside and reaches
// across it is a mark as dark as a fill of the same pencil. So a tick, a cross or a fill from
// the bottom up beside a full fill is the multiple-mark symbol, alone it is the answer, and
// beside a lighter fill it wins; an eraser's smudge and a dot between the bubbles are no mark.
TEST(ImagePage, TicksCrossesAndPartialFillsAreMarksAsDarkAsAFill) {
    varnel::testing::guiApp();
    Sample s = sample(QStringLiteral("sinav"));
    s.expect.form = &s.form;
    s.expect.geometry = &s.geometry;
    // "Cevaplar 1-20": lines 44 to 63, positions 1 to 5 (A to E).
    constexpr int kWindow = 5;
    sim::DeckSheet sheet;
    sim::DeckSide& f = sheet.front;
    const auto mark = [&](int line, int position, int level,
                          std::optional<sim::MarkShape> shape = {}, int percent = 100) {
        f.set(position - 1, line - 1, level);
        if (shape) f.marks.push_back({position - 1, line - 1, *shape, percent});
    };
    mark(44, 1, 15), mark(44, 3, 15, sim::MarkShape::Tick);
    mark(45, 1, 15), mark(45, 4, 15, sim::MarkShape::Cross);
    mark(46, 2, 15), mark(46, 5, 15, sim::MarkShape::Partial, 60);
    mark(47, 2, 15, sim::MarkShape::Tick);
    mark(48, 3, 15, sim::MarkShape::Cross);
    mark(49, 4, 15, sim::MarkShape::Partial, 60);
    mark(50, 1, 9), mark(50, 2, 15, sim::MarkShape::Tick);
    mark(51, 1, 3, sim::MarkShape::Erased), mark(51, 2, 15);
    mark(52, 3, 3, sim::MarkShape::Erased);
    f.strays.push_back({53.5, 2.5});
    f.strays.push_back({54.5, 4.5});
    // A black-and-white scan has no greys: the light fill is as black as the tick there.
    const QString want = QStringLiteral("***BCDBB") + QString(12, u' ');
    const QString wantBilevel = QStringLiteral("***BCD*B") + QString(12, u' ');
    const int t = image::formThreshold(s.form);
    DecodeOptions o;
    for (const auto& [set, dpi] : {std::pair{u"clean"_qs, 150},
                                   {u"clean"_qs, 300},
                                   {u"scanner"_qs, 150},
                                   {u"scanner"_qs, 200},
                                   {u"scanner"_qs, 300},
                                   {u"bilevel"_qs, 150},
                                   {u"bilevel"_qs, 200},
                                   {u"phone"_qs, 200}}) {
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            scans::ScanOptions so;
            so.dpi = dpi;
            so.seed = seed;
            so.distortion = *scans::distortionNamed(set);
            scans::PageScanner scanner(s.form, u"sinav"_qs, s.bytes, so);
            const cv::Mat grey = decodeBytes(scanner.scan(sheet)[0].bytes);
            const image::PageReading r = image::readPageImage(grey, s.expect);
            const std::string where =
                set.toStdString() + " " + std::to_string(dpi) + " seed " + std::to_string(seed);
            ASSERT_TRUE(r.ok) << where << " " << r.reason.toStdString();
            EXPECT_EQ(decodeByTip(r.grid, o, s.form.window(kWindow), t, true).value_or(u"-"_qs),
                      set == u"bilevel" ? wantBilevel : want)
                << where;
            EXPECT_TRUE(std::none_of(r.doubtful.begin(), r.doubtful.end(),
                                     [](const DoubtfulWindow& d) { return d.window == kWindow; }))
                << where;
        }
    }
}
