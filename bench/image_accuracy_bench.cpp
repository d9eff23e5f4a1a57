// The reader of page images against the deck generator: sheets of the exam form
// with random answers, partial fills, light pencil, erasures, ticks, crosses
// and stray dots, scanned by the simulated scanner under each distortion set
// and dpi, read back. Prints one line a set: the sheets, the characters, the
// wrong characters among windows the reader was sure of, the doubtful windows
// (put to the operator), and per page at 200 dpi the reader's work against the
// image file's decode time, measured on the same files in the same run.
//
//   build-bench/bench/image_accuracy_bench [SHEETS]     # 1000 by default

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <random>

#include "decode/tip_decoders.h"
#include "formdef/form_reader.h"
#include "image/doubtful_marks.h"
#include "image/page_reading.h"
#include "scans/page_scanner.h"
#include "tests/support/gui_app.h"
#include "text/cp1254.h"
#include "text/textfile.h"

using namespace varnel;

namespace {

// A sheet of the form's bubbles: one mark a row of every one-mark window, some
// rows blank or doubly marked, the marks drawn in every way people make them.
sim::DeckSheet randomSheet(const sheet::SheetGeometry& g, std::mt19937& rng) {
    sim::DeckSheet s;
    std::uniform_int_distribution<int> pct(0, 99);
    std::map<std::pair<int, int>, std::vector<int>> rows;  // window, line -> positions
    for (const sheet::Bubble& b : g.sides[0].bubbles)
        rows[{b.window, b.line}].push_back(b.position);
    for (auto& [key, positions] : rows) {
        const int roll = pct(rng);
        if (roll < 8) continue;  // blank
        const int p = positions[std::size_t(rng() % positions.size())];
        const int line = key.second;
        int level = 15;
        const int kind = pct(rng);
        if (kind < 10) level = 9;  // light pencil
        s.front.set(p - 1, line - 1, level);
        if (kind >= 10 && kind < 20)
            s.front.marks.push_back(
                {p - 1, line - 1, sim::MarkShape::Partial, 60 + int(rng() % 41)});
        else if (kind >= 20 && kind < 24)
            s.front.marks.push_back({p - 1, line - 1, sim::MarkShape::Tick, 100});
        else if (kind >= 24 && kind < 28)
            s.front.marks.push_back({p - 1, line - 1, sim::MarkShape::Cross, 100});
        if (roll < 11 && positions.size() > 1) {  // a second mark as dark as the first
            const int q = positions[std::size_t(rng() % positions.size())];
            if (q != p) s.front.set(q - 1, line - 1, 15);
            if (level == 9) s.front.set(p - 1, line - 1, 15);
        } else if (roll < 16 && positions.size() > 1) {  // an erased mark beside the answer
            const int q = positions[std::size_t(rng() % positions.size())];
            if (q != p) {
                s.front.set(q - 1, line - 1, 2 + int(rng() % 2));
                s.front.marks.push_back({q - 1, line - 1, sim::MarkShape::Erased, 100});
            }
        }
    }
    for (int k = 0; k < 3; ++k)
        s.front.strays.push_back({5.5 + double(rng() % 50), 1.5 + double(rng() % 12)});
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    varnel::testing::guiApp();
    const int sheets = argc > 1 ? std::atoi(argv[1]) : 1000;
    QFile f(QStringLiteral(VARNEL_SOURCE_DIR "/samples/sinav.fmt"));
    if (!f.open(QIODevice::ReadOnly)) return 1;
    const QByteArray bytes = f.readAll();
    const FormDefinition form = parseFormDefinition(splitTextLines(fromCp1254(bytes)));
    const sheet::SheetGeometry g = *sheet::layoutSheet(form).sheet;
    const image::PageExpect expect{&form, &g, QStringLiteral("sinav"), sheet::formChecksum(bytes)};
    const int t = image::formThreshold(form);
    DecodeOptions o;
    std::printf("set      dpi  sheets  chars  wrong  doubtful  unread  read/decode\n");
    const std::pair<const char*, int> sets[] = {
        {"clean", 150},   {"clean", 200},   {"clean", 300},   {"scanner", 150}, {"scanner", 200},
        {"scanner", 300}, {"bilevel", 150}, {"bilevel", 200}, {"bilevel", 300}, {"phone", 200}};
    for (const auto& [set, dpi] : sets) {
        scans::ScanOptions so;
        so.dpi = dpi;
        so.distortion = *scans::distortionNamed(QString::fromLatin1(set));
        so.seed = 11;
        scans::PageScanner scanner(form, QStringLiteral("sinav"), bytes, so);
        std::mt19937 rng(7);
        long chars = 0, wrong = 0, doubtful = 0, unread = 0;
        double decodeMs = 0, readMs = 0;
        for (int n = 0; n < sheets; ++n) {
            const sim::DeckSheet sheet = randomSheet(g, rng);
            const std::vector<scans::ScannedPage> pages = scanner.scan(sheet);
            const cv::Mat raw(1, int(pages[0].bytes.size()), CV_8UC1,
                              const_cast<char*>(pages[0].bytes.data()));
            QElapsedTimer clock;
            clock.start();
            const cv::Mat grey = cv::imdecode(raw, cv::IMREAD_GRAYSCALE);
            decodeMs += double(clock.nsecsElapsed()) / 1e6;
            clock.restart();
            const image::PageReading r = image::readPageImage(grey, expect);
            readMs += double(clock.nsecsElapsed()) / 1e6;
            if (!r.ok) {
                ++unread;
                continue;
            }
            MarkGrid want;
            for (int l = 0; l < MarkGrid::kLines; ++l)
                for (int p = 0; p < MarkGrid::kPositions; ++p)
                    want.set(p, l, sheet.front.level(p, l));
            for (int i = 1; i <= form.WindowCount; ++i) {
                const auto a = decodeByTip(want, o, form.window(i), t, true);
                const auto b = decodeByTip(r.grid, o, form.window(i), t, true);
                if (!a || !b) continue;
                const bool asked =
                    std::any_of(r.doubtful.begin(), r.doubtful.end(),
                                [&](const DoubtfulWindow& d) { return d.window == i; });
                doubtful += asked ? 1 : 0;
                chars += a->size();
                if (asked) continue;  // the operator answers it
                for (qsizetype k = 0; k < std::max(a->size(), b->size()); ++k)
                    if (k >= a->size() || k >= b->size() || (*a)[k] != (*b)[k]) ++wrong;
            }
        }
        std::printf("%-8s %3d  %6d  %5ld  %5ld  %8ld  %6ld  %.2f (%.1f / %.1f ms)\n", set, dpi,
                    sheets, chars, wrong, doubtful, unread, readMs / decodeMs, readMs / sheets,
                    decodeMs / sheets);
        std::fflush(stdout);
    }
    return 0;
}
