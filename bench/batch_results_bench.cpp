// Storing sheets one committed sheet at a time.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>

#include "batch/results_db.h"
#include "formdef/form.h"

using namespace varnel;

namespace {

FormDefinition form(int windows, int size) {
    FormDefinition f;
    f.WindowCount = windows;
    f.KeyWindow = 1;
    for (int i = 1; i <= windows; ++i) {
        WindowDef w;
        w.FieldSize = QString::number(size);
        w.FieldName = QStringLiteral("Ad") + QString::number(i);
        f.windows.push_back(w);
    }
    return f;
}

QStringList texts(int windows, qint64 n) {
    QStringList t;
    t << QString::number(n);
    for (int i = 2; i <= windows; ++i) t << QString::number((n + i) % 1000);
    return t;
}

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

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
