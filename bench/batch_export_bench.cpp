// The export of a large batch to the data file.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>

#include "batch/results_db.h"
#include "bench/results_fixture.h"
#include "formdef/form.h"

using namespace varnel;

namespace {

using bench::form;
using bench::peakRssMb;
using bench::texts;

// One export of `rows` rows, only the export itself timed (called and left paused).
void exportOnce(qint64 rows, benchmark::State& state, double& seconds, double& growth) {
    QTemporaryDir dir;
    ResultsDb db;
    db.open(dir.path());
    db.rebuild(form(120, 3));
    QSqlQuery(db.database()).exec(QStringLiteral("PRAGMA synchronous=OFF"));
    for (qint64 n = 1; n <= rows; ++n) db.addRecord(texts(120, n), n);
    QSqlQuery(db.database()).exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // Sheets stored one at a time are on disk when the export starts; the quick fill is
    // not, and its flushing must not be counted as the export's.
    QSqlQuery(db.database()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    ::sync();
    const double before = peakRssMb();
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    const ExportResult r = db.exportRows(
        {dir.filePath(QStringLiteral("veri.dat")), QStringLiteral("dat"), 7, false, {}});
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (!r.ok || r.lines != rows) state.SkipWithError("export failed");
    growth = std::max(growth, peakRssMb() - before);
}

void export120(benchmark::State& state) {
    const qint64 rows = state.range(0);
    double seconds = 0;
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        exportOnce(rows, state, seconds, growth);
        state.ResumeTiming();
    }
    state.counters["s_per_export"] = seconds / static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["peak_rss_growth_MB"] = growth;
}

}  // namespace

// The export reads on worker threads: CPU time is that of the whole process.
BENCHMARK(export120)->Arg(10000)->Arg(100000)->Iterations(1)->MeasureProcessCPUTime()->Unit(
    benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
