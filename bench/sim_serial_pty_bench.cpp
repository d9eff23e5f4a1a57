// Sheets over a real pseudo-terminal: the program's serial turn on the Qt port, against
// varnel-sim-serial answering at 38400 baud. The simulator paces the line both ways, a
// character time (10 bits) a character, one after the other, so what a sheet needs of the line
// follows from the bytes it exchanged. A sheet runs from its tray command before (the sheet
// before's) to the last character of its reply; its floor, taken from the same sheet, is
//   max(status pause, line time of that tray command, "?" and the status)
//     + line time of every byte after the status,
// because the line carries the first three while the program pauses: no sheet can take less.
// `ratio` is the median over the sheets of time / floor, `ratio_min` the least of them,
// `ratio_mean` the sum of the times over the sum of the floors. `pause_ms` is the status pause as
// the program ran it (from "?" written to its next look at the port), `wire_ms` the line time of
// all the sheet's bytes. `cpu_waiting_ms` is the processor time a sheet costs beyond that pause:
// the waits for the reader and the decoding.

#include <benchmark/benchmark.h>
#include <time.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "batch/program_state.h"
#include "batch/scripted_operator.h"
#include "bench/serial_fixture.h"
#include "sekonic_serial/qt_serial_port.h"
#include "sekonic_serial/sekonic_serial_backend.h"
#include "sekonic_serial/serial_link.h"
#include "sim/deck.h"
#include "tests/support/program_readers.h"
#include "text/textfile.h"

// Built where the simulated serial reader is; elsewhere the benchmark says it cannot run.
#ifndef VARNEL_SIM_SERIAL
#define VARNEL_SIM_SERIAL ""
#endif

namespace varnel {
namespace {

constexpr int kSheets = 40;
constexpr double kBaud = 38400;

using Clock = std::chrono::steady_clock;

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The Qt port, counting the bytes each way and timing the status pause: from "?" written to
// the program's next call on the port.
class CountingPort final : public SerialPort {
  public:
    explicit CountingPort(const QString& dir) : port_(dir) {}
    qint64 bytes = 0;
    qint64 bytesAtStatus = 0;  // `bytes` once the sheet's status was read
    double pauseSeconds = 0, pauseCpuSeconds = 0;

    void setPortNumber(int n) override { port_.setPortNumber(n); }
    int portNumber() const override { return port_.portNumber(); }
    void setLineSettings(const QString& s) override { port_.setLineSettings(s); }
    bool open() override { return port_.open(); }
    void close() override { port_.close(); }
    bool isOpen() const override { return port_.isOpen(); }
    void setRtsCtsHandshake() override { port_.setRtsCtsHandshake(); }
    void raiseRts() override { port_.raiseRts(); }
    bool dsr() override { return port_.dsr(); }
    bool cts() override { return port_.cts(); }
    void clearBuffers() override { port_.clearBuffers(); }
    bool write(const QByteArray& b) override {
        look();
        bytes += b.size();
        const bool ok = port_.write(b);
        if (b == QByteArrayLiteral("?\r")) {
            pausing_ = statusDue_ = true;
            pauseFrom_ = Clock::now();
            pauseCpuFrom_ = threadCpuSeconds();
        }
        return ok;
    }
    int bytesWaiting() override {
        look();
        return port_.bytesWaiting();
    }
    int countWaiting(char c) override {
        look();
        return port_.countWaiting(c);
    }
    QByteArray read(int count) override { return counted(port_.read(count)); }
    QByteArray readAll() override { return counted(port_.readAll()); }
    void waitForNewBytes(int us) override {
        look();
        port_.waitForNewBytes(us);
    }

  private:
    void look() {
        if (!pausing_) return;
        pausing_ = false;
        pauseSeconds = seconds(pauseFrom_);
        pauseCpuSeconds = threadCpuSeconds() - pauseCpuFrom_;
    }
    QByteArray counted(QByteArray b) {
        look();
        bytes += b.size();
        if (statusDue_) {
            statusDue_ = false;
            bytesAtStatus = bytes;
        }
        return b;
    }
    QtSerialPort port_;
    bool pausing_ = false, statusDue_ = false;
    Clock::time_point pauseFrom_;
    double pauseCpuFrom_ = 0;
};

void SerialPtySheet(benchmark::State& bench) {
    static int argc = 1;
    static char name[] = "sim_serial_pty_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);

    QTemporaryDir dir;
    const QString deckFile = dir.filePath(QStringLiteral("deck.txt"));
    writeTextLines(
        deckFile,
        sim::writeDeck(::varnel::bench::serialDeck(static_cast<int>(bench.max_iterations) + 1))
            .split(u'\n'));
    QProcess reader;
    reader.start(QStringLiteral(VARNEL_SIM_SERIAL),
                 {QStringLiteral("--folder"), dir.path(), QStringLiteral("--deck"), deckFile,
                  QStringLiteral("--lines"), QStringLiteral("40")});
    // It says so once the COM1 link is in place.
    if (!reader.waitForReadyRead(10000)) {
        bench.SkipWithError("varnel-sim-serial did not start");
        return;
    }

    ScriptedOperator op;
    ProgramState state(op);
    state.ProgramDir = dir.path();
    state.settings.connection = Connection::Com1;
    state.batch.form = ::varnel::bench::serialForm();
    state.batch.IdlePollLimit = 1000;
    op.useRealTime([] { return 1000; });
    auto owned = std::make_unique<CountingPort>(dir.path());
    CountingPort& port = *owned;
    testing::serialConnection(state).port = std::move(owned);
    SekonicSerialBackend& backend = testing::serialReader(state);
    if (!backend.open()) {
        bench.SkipWithError("the reader was not reset");
        return;
    }
    for (const WindowDef& w : state.batch.form.windows) backend.formWindow(w.Win, w.Tip);

    const auto wire = [](qint64 n) { return static_cast<double>(n) * 10.0 / kBaud; };
    double sheetSeconds = 0, floorSeconds = 0, pauseSeconds = 0, wireSeconds = 0;
    double cpuSeconds = 0, pauseCpuSeconds = 0;
    qint64 bytes = 0;
    std::vector<double> ratios;
    bool inHand = false;
    for (auto _ : bench) {
        const qint64 before = port.bytes;
        const double cpu = threadCpuSeconds();
        const auto start = Clock::now();
        if (inHand) backend.putInTray(Tray::Accepted);
        const TurnOutcome outcome = testing::turnOf(state, backend);
        const double took = seconds(start);
        inHand = outcome == TurnOutcome::Sheet;
        if (!inHand) bench.SkipWithError("no sheet");
        cpuSeconds += threadCpuSeconds() - cpu;
        pauseCpuSeconds += port.pauseCpuSeconds;
        bench.SetIterationTime(took);
        const double floor = std::max(port.pauseSeconds, wire(port.bytesAtStatus - before)) +
                             wire(port.bytes - port.bytesAtStatus);
        sheetSeconds += took;
        floorSeconds += floor;
        pauseSeconds += port.pauseSeconds;
        wireSeconds += wire(port.bytes - before);
        bytes += port.bytes - before;
        ratios.push_back(took / floor);
    }
    if (inHand) backend.putInTray(Tray::Accepted);
    const double sheets = static_cast<double>(bench.iterations());
    bench.counters["ratio"] = median(ratios);
    bench.counters["ratio_mean"] = sheetSeconds / floorSeconds;
    bench.counters["ratio_min"] =
        ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    bench.counters["floor_ms"] = 1e3 * floorSeconds / sheets;
    bench.counters["pause_ms"] = 1e3 * pauseSeconds / sheets;
    bench.counters["wire_ms"] = 1e3 * wireSeconds / sheets;
    bench.counters["bytes"] = static_cast<double>(bytes) / sheets;
    bench.counters["cpu_waiting_ms"] = 1e3 * (cpuSeconds - pauseCpuSeconds) / sheets;
    reader.terminate();
    reader.waitForFinished(10000);
}
BENCHMARK(SerialPtySheet)->Iterations(kSheets)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnel

BENCHMARK_MAIN();
