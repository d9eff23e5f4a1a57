// Pages made by the simulated scanner from a deck, read back: the sheet found from its own
// marks under every distortion set, every bubble's level on the right side of the threshold,
// and the pages that must not read refused with their reason.

#include <gtest/gtest.h>

#include <QFile>
#include <opencv2/imgcodecs.hpp>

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
