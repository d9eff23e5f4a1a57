// The whole USB pipeline: varnel-batch's runner over the simulated OMRAPI library, a form of
// 100 windows, no operator questions, every sheet stored durably before its eject. Each round
// is one batch of kSheets sheets in a fresh folder. The yardstick is taken between the sheets
// of the same batch, so that both sides see the disk of the same moments: after each sheet
// (its "sheet n" line in the transcript) one bare sqlite3 insert and commit of one sheet's row
// in a scratch database beside "okuma.mdb" (bench/bare_commit.h: the same tables, write-ahead
// log, full sync), its time left out of the batch's. A sheet's time is the batch's from the end
// of its first sheet to the end of its last, over the sheets between: the start, the set-up
// and the export at the exit are not spread over the sheets. `ratio` is that time divided by
// the mean bare commit of the same round, the median of the rounds; `ratio_whole_run` divides
// the whole run (start to exit, the bare commits left out) per sheet by the same commit, and
// `ms_once_a_run` is what start, set-up and exit add once a run.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "batch/batch_runner.h"
#include "bench/bare_commit.h"
#include "bench/pipeline_form.h"
#include "bench/usb_folder.h"
#include "formdef/form_reader.h"
#include "sekonic_usb/omrapi_library.h"
#include "sim/deck_generator.h"
#include "text/textfile.h"

using namespace varnel;

namespace {

constexpr int kSheets = 1000;
using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BatchPipeline(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "batch_pipeline_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);

    const QStringList form = bench::pipelineFormLines();
    const QString deck = bench::pipelineDeck(form, kSheets);
    const QString previous = QDir::currentPath();
    // The row that a sheet of the deck leaves in "okuma".
    QStringList row = {QStringLiteral("0000000007")};
    for (int i = 0; i < 99; ++i) row.append(QString(QChar(u'A' + (7 + i) % 5)));
    std::vector<double> ratios, wholeRatios;
    double sheetSeconds = 0, wholeSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A folder and library copy of its own: every batch gets a fresh simulated reader.
        QTemporaryDir dir;
        bench::writeUsbFolder(dir.path(), form, deck);
        RunnerOptions options;
        options.programDir = dir.path();
        options.formName = QStringLiteral("sinav");
        options.dataFile = dir.filePath(QStringLiteral("cevap.dat"));
        state.ResumeTiming();

        Clock::time_point firstSheet{}, lastSheet{};
        // Spent on the yardstick, left out of the batch's time: in all, and up to the last line.
        Clock::duration bareTime{}, bareBeforeLast{};
        double bareRound = 0;
        int sheetLines = 0, commits = 0;
        bool bareOk = true;
        std::unique_ptr<bench::BareCommit> bare;
        const auto start = Clock::now();
        const int status = runBatch(options, [&](const QString& line) {
            if (!line.startsWith(u"sheet ")) return;
            lastSheet = Clock::now();
            bareBeforeLast = bareTime;
            if (++sheetLines == 1) {
                firstSheet = lastSheet;
                // "okuma" exists now: the scratch database copies its tables.
                bare =
                    std::make_unique<bench::BareCommit>(dir.filePath(QStringLiteral("bare.db")),
                                                        dir.filePath(QStringLiteral("okuma.mdb")));
                bare->setRow(row);
            }
            // One commit between every two sheets.
            if (sheetLines < kSheets) bareRound += bare->commit(++commits);
            bareOk = bareOk && bare->ok();
            bareTime += Clock::now() - lastSheet;
        });
        const double whole = seconds(Clock::now() - start - bareTime);

        state.PauseTiming();
        QDir::setCurrent(previous);
        if (status != kRunExited) state.SkipWithError("the batch did not end normally");
        const auto lines = countDataLines(dir.filePath(QStringLiteral("cevap.dat")));
        if (!lines || *lines != kSheets || sheetLines != kSheets)
            state.SkipWithError("sheets were lost");
        if (!bareOk || commits == 0) {
            state.SkipWithError("the bare commit failed");
            break;
        }
        const double sheet = seconds(lastSheet - firstSheet - bareBeforeLast) / (kSheets - 1);
        const double commit = bareRound / commits;
        ratios.push_back(sheet / commit);
        wholeRatios.push_back(whole / kSheets / commit);
        sheetSeconds += sheet;
        wholeSeconds += whole;
        bareSeconds += commit;
        state.ResumeTiming();
    }
    const double rounds = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kSheets);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_whole_run"] = median(wholeRatios);
    state.counters["sheet_us"] = 1e6 * sheetSeconds / rounds;
    state.counters["bare_us"] = 1e6 * bareSeconds / rounds;
    state.counters["sheets/s"] = rounds / sheetSeconds;
    state.counters["ms_once_a_run"] = 1e3 * (wholeSeconds - sheetSeconds * kSheets) / rounds;
}
BENCHMARK(BatchPipeline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
