// A simulated reader opening a 5,000-sheet deck file: the time until the first sheet's marks
// are in hand, the same for a 50-sheet deck and the process's peak memory, all in one run;
// beside them what reading the whole deck first (as the readers once did) takes.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <utility>

#include "sim/deck_generator.h"
#include "sim/omrapi_reader.h"
#include "text/cp1254.h"

namespace varnel::sim {
namespace {

// A program folder whose "sim-deck.txt" holds the demo sheets over and over.
QString deckFolder(const QTemporaryDir& dir, int sheets) {
    const QString folder = dir.filePath(QString::number(sheets));
    QDir().mkpath(folder);
    const QByteArray ten = toCp1254(writeDeck(demoDeck(10)));
    QFile file(folder + QStringLiteral("/sim-deck.txt"));
    if (!file.open(QIODevice::WriteOnly)) return {};
    for (int s = 0; s < sheets; s += 10) file.write(ten);
    return folder;
}

long residentKb() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// From the reader's creation to the first sheet's marks.
double startUp(const QString& folder) {
    const auto start = std::chrono::steady_clock::now();
    OmrapiReader reader(folder);
    reader.openDeviceUsb();
    reader.feedSheet();
    MarkReadInfo info;
    info.LinesRead = DeckSide::kLines;
    std::uint8_t marks[DeckSide::kPositions * DeckSide::kLines];
    reader.getMarks(0, &info, marks);
    benchmark::DoNotOptimize(marks);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

void DeckStartUp(benchmark::State& state) {
    QTemporaryDir dir;
    const QString small = deckFolder(dir, 50), large = deckFolder(dir, 5000);
    double largeSeconds = 0, smallSeconds = 0;
    for (auto _ : state) {
        const double s = startUp(large);
        largeSeconds += s;
        state.SetIterationTime(s);
    }
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
        smallSeconds += startUp(small);
    state.counters["vs_50_sheets"] = smallSeconds > 0 ? largeSeconds / smallSeconds : 0;
    state.counters["file_mb"] =
        static_cast<double>(QFile(large + QStringLiteral("/sim-deck.txt")).size()) / 1e6;

    // Once a process: the peak before anything reads a whole deck, then the whole read.
    static const double peak = peakRssMb();
    static const std::pair<double, double> whole = [&] {
        const long before = residentKb();
        const auto start = std::chrono::steady_clock::now();
        const DeckParse deck = readDeckFile(large + QStringLiteral("/sim-deck.txt"));
        benchmark::DoNotOptimize(deck);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        return std::pair(took.count() * 1e3, static_cast<double>(residentKb() - before) / 1024.0);
    }();
    state.counters["peak_rss_mb"] = peak;
    state.counters["whole_deck_ms"] = whole.first;
    state.counters["whole_deck_mb"] = whole.second;
    state.SetLabel("5,000-sheet deck to the first sheet's marks");
}
BENCHMARK(DeckStartUp)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnel::sim

BENCHMARK_MAIN();
