// The USB batch a sheet against its floor: varnel-batch's runner over the simulated OMRAPI
// library, 5,000 sheets of a 100-window form, timed from the first sheet's "accepted" to the
// last one's (start-up and export left out), over one bare sqlite3 insert and commit of the
// same row in a scratch database beside it (write-ahead log, full sync). Eleven rounds, the
// batch first in odd rounds and the bare commits first in even ones; `ratio` is the median of
// the rounds' ratios. `reader_us` is what the simulated reader alone takes a sheet.
// `ratio_of_medians` divides the median time between two sheets by the median bare commit
// (the median of the rounds): a shared disk that stalls for a moment moves it less, but it
// leaves out what comes once in many sheets on both sides (the log's checkpoints).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <vector>

#include "batch/batch_runner.h"
#include "batch/results_db.h"
#include "bench/bare_commit.h"
#include "bench/pipeline_form.h"
#include "bench/usb_folder.h"
#include "sekonic_usb/omrapi_library.h"
#include "sim/omrapi_reader.h"
#include "text/textfile.h"

using namespace varnel;

namespace {

constexpr int kSheets = 5000;
constexpr int kRounds = 11;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One batch in a fresh folder; seconds a sheet from the first accepted sheet to the last, and
// in `each` the time between every two.
double batchSecondsPerSheet(const QStringList& form, const QString& deck, bool& ok,
                            std::vector<double>& each) {
    QTemporaryDir dir;
    bench::writeUsbFolder(dir.path(), form, deck);
    RunnerOptions options;
    options.programDir = dir.path();
    options.formName = QStringLiteral("sinav");
    options.dataFile = dir.filePath(QStringLiteral("cevap.dat"));
    using Clock = std::chrono::steady_clock;
    Clock::time_point first, last;
    int accepted = 0;
    each.clear();
    each.reserve(kSheets);
    const QString previous = QDir::currentPath();
    const int status = runBatch(options, [&](const QString& line) {
        if (!line.startsWith(u"sheet ") || !line.endsWith(u" accepted")) return;
        const Clock::time_point now = Clock::now();
        if (accepted > 0) each.push_back(std::chrono::duration<double>(now - last).count());
        last = now;
        if (++accepted == 1) first = last;
    });
    QDir::setCurrent(previous);
    const auto lines = countDataLines(dir.filePath(QStringLiteral("cevap.dat")));
    ok = ok && status == kRunExited && accepted == kSheets && lines && *lines == kSheets;
    return std::chrono::duration<double>(last - first).count() / (kSheets - 1);
}

// The simulated reader alone, in process: seconds a sheet for its feed, statuses, marks and
// eject, which no program can spend less than.
double simulatedReaderSecondsPerSheet(const QStringList& form, const QString& deck) {
    QTemporaryDir dir;
    writeTextLines(dir.filePath(QStringLiteral("sinav.fmt")), form);
    QFile f(dir.filePath(QStringLiteral("sim-deck.txt")));
    f.open(QIODevice::WriteOnly);
    f.write(deck.toUtf8());
    f.close();
    sim::OmrapiReader reader(dir.path());
    reader.openDeviceUsb();
    MarkReadInfo info;
    std::vector<std::uint8_t> marks(sim::DeckSide::kPositions * sim::DeckSide::kLines);
    const auto start = std::chrono::steady_clock::now();
    int sheets = 0;
    while (reader.feedSheet()) {
        reader.getStatus();
        info.LinesRead = sim::DeckSide::kLines;
        reader.getMarks(0, &info, marks.data());
        reader.ejectSheet(1);
        reader.getStatus();
        ++sheets;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() / std::max(1, sheets);
}

// kSheets bare commits of the sheet's row beside a results database of the same form; each
// one's time in `each`.
double bareSecondsPerCommit(const QStringList& form, const QStringList& row, bool& ok,
                            std::vector<double>& each) {
    QTemporaryDir dir;
    writeTextLines(dir.filePath(QStringLiteral("sinav.fmt")), form);
    {
        // A results database of the form, for its tables.
        ResultsDb db;
        db.open(dir.path());
        db.rebuild(parseFormDefinition(form));
    }
    bench::BareCommit bare(dir.filePath(QStringLiteral("bare.db")),
                           dir.filePath(QStringLiteral("okuma.mdb")));
    bare.setRow(row);
    double seconds = 0;
    each.clear();
    for (int s = 1; s <= kSheets; ++s) {
        each.push_back(bare.commit(s));
        seconds += each.back();
    }
    ok = ok && bare.ok();
    return seconds / kSheets;
}

void UsbBatchSheet(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "batch_usb_sheet_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);

    const QStringList form = bench::pipelineFormLines();
    const QString deck = bench::pipelineDeck(form, kSheets);
    // The row that a sheet of the deck leaves in "okuma".
    QStringList row = {QStringLiteral("0000000007")};
    for (int i = 0; i < 99; ++i) row.append(QString(QChar(u'A' + (7 + i) % 5)));
    std::vector<double> sheets, bares, ratios, sheetMedians, bareMedians, medianRatios;
    std::vector<double> sheetTimes, bareTimes;
    bool ok = true;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            double sheet = 0, bare = 0;
            if (round % 2 == 0) {
                sheet = batchSecondsPerSheet(form, deck, ok, sheetTimes);
                bare = bareSecondsPerCommit(form, row, ok, bareTimes);
            } else {
                bare = bareSecondsPerCommit(form, row, ok, bareTimes);
                sheet = batchSecondsPerSheet(form, deck, ok, sheetTimes);
            }
            sheets.push_back(sheet);
            bares.push_back(bare);
            ratios.push_back(sheet / bare);
            if (sheetTimes.empty() || bareTimes.empty()) continue;
            sheetMedians.push_back(median(sheetTimes));
            bareMedians.push_back(median(bareTimes));
            medianRatios.push_back(sheetMedians.back() / bareMedians.back());
        }
        state.SetIterationTime(median(sheets) * kSheets);
    }
    if (!ok) state.SkipWithError("a batch lost sheets or did not end normally");
    state.counters["sheet_us"] = 1e6 * median(sheets);
    state.counters["reader_us"] = 1e6 * simulatedReaderSecondsPerSheet(form, deck);
    state.counters["bare_us"] = 1e6 * median(bares);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    if (!medianRatios.empty()) {
        state.counters["sheet_median_us"] = 1e6 * median(sheetMedians);
        state.counters["bare_median_us"] = 1e6 * median(bareMedians);
        state.counters["ratio_of_medians"] = median(medianRatios);
    }
}
BENCHMARK(UsbBatchSheet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
