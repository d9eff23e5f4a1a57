// Storing sheets one committed sheet at a time.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>

#include "batch/results_db.h"
#include "bench/results_fixture.h"
#include "formdef/form.h"

using namespace varnel;

namespace {

using bench::form;
using bench::peakRssMb;
using bench::texts;

void storeSheets300(benchmark::State& state) {
    QTemporaryDir dir;
    ResultsDb db;
    db.open(dir.path());
    db.rebuild(form(300, 2));
    const QStringList sheet = texts(300, 1);
    qint64 n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!db.addRecord(sheet, ++n)) state.SkipWithError("addRecord failed");
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["ms_per_sheet"] = ms / static_cast<double>(n);
    state.counters["peak_rss_MB"] = peakRssMb();
}

}  // namespace

BENCHMARK(storeSheets300)->Iterations(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
