// Storing sheets one committed sheet at a time, against a bare sqlite3 insert and commit of the
// same row in a scratch database beside the results database. The two are taken in turns, so
// that both see the same disk at the same moment; `ratio` is the store's time over the bare one.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>

#include "batch/results_db.h"
#include "bench/bare_commit.h"
#include "bench/results_fixture.h"
#include "formdef/form.h"

using namespace varnel;

namespace {

using bench::form;
using bench::peakRssMb;
using bench::texts;

void StoreSheet(benchmark::State& state) {
    const int windows = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    ResultsDb db;
    db.open(dir.path());
    db.rebuild(form(windows, 2));
    const QStringList sheet = texts(windows, 1);
    bench::BareCommit bare(dir.filePath(QStringLiteral("bare.db")),
                           dir.filePath(QStringLiteral("okuma.mdb")));
    bare.setRow(sheet);
    qint64 n = 0;
    double stored = 0, bareSeconds = 0;
    for (auto _ : state) {
        ++n;
        const auto start = std::chrono::steady_clock::now();
        if (!db.addRecord(sheet, n)) state.SkipWithError("addRecord failed");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        stored += seconds;
        bareSeconds += bare.commit(static_cast<double>(n));
    }
    if (!bare.ok()) state.SkipWithError("the bare commit failed");
    state.counters["bare_us"] = 1e6 * bareSeconds / static_cast<double>(n);
    state.counters["ratio"] = stored / bareSeconds;
    state.counters["peak_rss_MB"] = peakRssMb();
}

}  // namespace

BENCHMARK(StoreSheet)
    ->ArgName("windows")
    ->Arg(100)
    ->Arg(300)
    ->Iterations(3000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
