// The image reader's work on a page, stage by stage, on the same 200 dpi pages as
// image_reader_bench: each stage's milliseconds a page beside the decoding of the page's file,
// all in one run (`decode_ms`, `register_ms`, `qr_ms`, `bubbles_ms`, `rest_ms`), to see where
// the reader's time goes. `rest_ms` is the doubtful windows' crops and the bar codes.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include "bench/image_pages.h"
#include "image/bubble_level.h"
#include "image/page_codes.h"
#include "image/page_file.h"
#include "image/page_registration.h"

using namespace varnel;

namespace {

double ms(QElapsedTimer& t) {
    const double out = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return out;
}

void imageStages(benchmark::State& state, const char* set) {
    const bench::PageSet& p = bench::pageSet(QString::fromLatin1(set));
    double decode = 0, reg = 0, qr = 0, bubbles = 0, rest = 0;
    long pages = 0;
    for (auto _ : state) {
        double all = 0;
        for (const QString& file : p.files) {
            QElapsedTimer t;
            t.start();
            const image::PageImage page = image::readPage(file, 1);
            const double d = ms(t);
            const image::Registration r = image::registerPage(page.grey, p.geometry);
            const double g = ms(t);
            if (!r.ok || !image::readSheetQr(page.grey, r, p.geometry.qr)) {
                state.SkipWithError(qPrintable(file + u' ' + r.reason));
                return;
            }
            const double q = ms(t);
            int sum = 0;
            for (const sheet::Bubble& b : p.geometry.sides[0].bubbles)
                sum += image::bubbleInk(page.grey, r, b.centre, p.geometry.bubbleWidth,
                                        p.geometry.bubbleHeight)
                           .level;
            benchmark::DoNotOptimize(sum);
            const double b = ms(t);
            // The whole reading, less what the stages above took: the crops and bar codes.
            const image::PageReading whole = image::readPageImage(page.grey, p.expect);
            benchmark::DoNotOptimize(whole.ok);
            const double w = ms(t);
            decode += d, reg += g, qr += q, bubbles += b, rest += std::max(0.0, w - g - q - b);
            all += d + w;
            ++pages;
        }
        state.SetIterationTime(all / 1000 / double(p.files.size()));
    }
    state.counters["decode_ms"] = decode / double(pages);
    state.counters["register_ms"] = reg / double(pages);
    state.counters["qr_ms"] = qr / double(pages);
    state.counters["bubbles_ms"] = bubbles / double(pages);
    state.counters["rest_ms"] = rest / double(pages);
}

}  // namespace

BENCHMARK_CAPTURE(imageStages, clean, "clean")->Name("ImageStages/clean")->UseManualTime();
BENCHMARK_CAPTURE(imageStages, scanner, "scanner")->Name("ImageStages/scanner")->UseManualTime();
BENCHMARK_CAPTURE(imageStages, phone, "phone")->Name("ImageStages/phone")->UseManualTime();
BENCHMARK_CAPTURE(imageStages, bilevel, "bilevel")->Name("ImageStages/bilevel")->UseManualTime();

BENCHMARK_MAIN();
