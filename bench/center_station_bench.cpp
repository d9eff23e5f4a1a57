// What the results center costs a station: the same USB batch over the simulated OMRAPI
// library (a 100-window form with a key window, every sheet on disk before its eject), run
// without "merkez.ini" and with a center on a local PostgreSQL server, one after the other in
// each round. Reported: the per-sheet time with the center divided by the time without it
// ("ratio", the median of the rounds; a sheet's time is the batch's from its first sheet to
// the end of its last, over the sheets), the same for the whole run from the program's start
// to its exit ("ratio_whole_run"), what the center adds once a run ("ms_once_a_run": its
// connection and the wait for the outbox at the exit), and
// the time from a sheet's local commit until the center committed it (median and 95th
// percentile, in milliseconds).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <mutex>

#include "batch/batch_start.h"
#include "batch/program.h"
#include "batch/program_state.h"
#include "batch/scripted_operator.h"
#include "bench/pipeline_form.h"
#include "bench/usb_folder.h"
#include "center/center_cli.h"
#include "formdef/form_reader.h"
#include "sekonic_usb/omrapi_library.h"
#include "sim/deck_generator.h"
#include "tests/support/pg_server.h"
#include "text/textfile.h"

using namespace varnel;

namespace {

constexpr int kSheets = 500;

struct Timing {
    double sheets = 0;  // seconds from the first sheet's turn to the end of the last one
    double whole = 0;   // seconds from the program's start to its exit, the center's waits in
};

// One batch in a fresh folder, as varnel-batch runs it.
Timing runOnce(const QStringList& form, const QString& deck, const QString& merkez,
               std::vector<double>* latenciesMs, std::mutex* latencyMutex) {
    QTemporaryDir dir;
    bench::writeUsbFolder(dir.path(), form, deck);
    if (!merkez.isEmpty()) {
        QFile ini(dir.filePath(QStringLiteral("merkez.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write(merkez.toUtf8());
    }
    const QString previous = QDir::currentPath();
    ScriptedOperator op;
    op.setOpenFileAnswer(dir.filePath(QStringLiteral("cevap.dat")));
    using Clock = std::chrono::steady_clock;
    const auto began = Clock::now();
    // The turn after the last sheet finds the tray empty: from the first turn to that one
    // are the batch's sheets.
    Clock::time_point firstTurn{}, lastTurn{};
    {
        ProgramState state(op);
        op.setTicks(&state.ticks);
        state.events.turnStarted = [&] {
            op.turnStarted();
            lastTurn = Clock::now();
            if (firstTurn == Clock::time_point{}) firstTurn = lastTurn;
        };
        programStart(state, dir.path());
        if (state.center && latenciesMs)
            state.center->setLatencySink([=](std::chrono::microseconds d) {
                std::lock_guard lock(*latencyMutex);
                latenciesMs->push_back(static_cast<double>(d.count()) / 1000.0);
            });
        startOrContinueBatch(state, QStringLiteral("sinav"));
        programExit(state, QStringLiteral("sinav"));
    }
    const std::chrono::duration<double> whole = Clock::now() - began;
    const std::chrono::duration<double> sheets = lastTurn - firstTurn;
    QDir::setCurrent(previous);
    return {sheets.count(), whole.count()};
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

void CenterStationBatch(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "center_station_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);

    testing::PgServer server;
    const QString database = server.createDatabase();
    if (!server.ok()) {
        state.SkipWithError(server.error().toStdString().c_str());
        return;
    }
    const QString role = database + QStringLiteral("_istasyon");
    const auto quiet = [](const QString&) {};
    if (center::runCenterCli(
            {QStringLiteral("init"), QStringLiteral("--station"), role, QStringLiteral("--exam"),
             QStringLiteral("sinav"), QStringLiteral("--conninfo"), server.adminConninfo(database)},
            quiet, quiet) != 0) {
        state.SkipWithError("varnel-center init failed");
        return;
    }
    // The simulated reader reads far faster than the key question's allowance of a real one.
    {
        center::PgConnection admin;
        admin.connect(server.adminConninfo(database),
                      center::Clock::now() + std::chrono::seconds(10));
        admin.exec("UPDATE varnel_limits SET key_burst = 1000000000, key_rate = 1000000000", {},
                   center::Clock::now() + std::chrono::seconds(10));
    }
    const QString merkez = QStringLiteral("conninfo=") + server.conninfo(role, database) +
                           QStringLiteral("\nstation=") + role + u'\n';
    const QStringList form = bench::pipelineFormLines();

    // Each round runs both batches, the one without the center first in every other round,
    // and gives one ratio; the figure is their median, which a moment's load on a shared
    // machine does not move.
    Timing without, with;
    std::vector<double> ratios, wholeRatios, latencies;
    std::mutex latencyMutex;
    qint64 round = 0;
    for (auto _ : state) {
        const QString deck = bench::pipelineDeck(form, kSheets, ++round * kSheets);
        Timing plain, centered;
        const auto runPlain = [&] { plain = runOnce(form, deck, QString(), nullptr, nullptr); };
        const auto runCentered = [&] {
            centered = runOnce(form, deck, merkez, &latencies, &latencyMutex);
        };
        if (round % 2) {
            runPlain();
            runCentered();
        } else {
            runCentered();
            runPlain();
        }
        without.sheets += plain.sheets;
        without.whole += plain.whole;
        with.sheets += centered.sheets;
        with.whole += centered.whole;
        if (plain.sheets > 0) ratios.push_back(centered.sheets / plain.sheets);
        if (plain.whole > 0) wholeRatios.push_back(centered.whole / plain.whole);
    }
    const double sheets = static_cast<double>(state.iterations() * kSheets);
    std::lock_guard lock(latencyMutex);
    state.counters["ratio"] = percentile(ratios, 0.5);
    state.counters["ratio_whole_run"] = percentile(wholeRatios, 0.5);
    state.counters["ms_per_sheet_without"] = without.sheets * 1000.0 / sheets;
    state.counters["ms_per_sheet_with"] = with.sheets * 1000.0 / sheets;
    // What the center adds once a run: its connection and the wait for the outbox at the exit.
    state.counters["ms_once_a_run"] =
        ((with.whole - with.sheets) - (without.whole - without.sheets)) * 1000.0 /
        static_cast<double>(state.iterations());
    state.counters["latency_median_ms"] = percentile(latencies, 0.5);
    state.counters["latency_p95_ms"] = percentile(latencies, 0.95);
    state.counters["latencies"] = static_cast<double>(latencies.size());
}
BENCHMARK(CenterStationBatch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
