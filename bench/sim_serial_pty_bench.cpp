// Sheets over a real pseudo-terminal: the program's serial turn on the Qt port, against
// varnel-sim-serial answering at 38400 baud (10 bits a character, paced). `ratio` is the time
// a sheet takes over what the wire and the pauses need for it, both measured in this run: the
// bytes of the sheet's exchange at 38400 baud plus the sine pause after "?". `cpu_waiting_ms`
// is the processor time a sheet costs beyond that pause: the waits for the reader and the
// decoding.

#include <benchmark/benchmark.h>
#include <time.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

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

// The Qt port, counting the bytes each way.
class CountingPort final : public SerialPort {
  public:
    explicit CountingPort(const QString& dir) : port_(dir) {}
    qint64 bytes = 0;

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
        bytes += b.size();
        return port_.write(b);
    }
    int bytesWaiting() override { return port_.bytesWaiting(); }
    int countWaiting(char c) override { return port_.countWaiting(c); }
    QByteArray read(int count) override { return counted(port_.read(count)); }
    QByteArray readAll() override { return counted(port_.readAll()); }
    void waitForNewBytes(int us) override { port_.waitForNewBytes(us); }

  private:
    QByteArray counted(QByteArray b) {
        bytes += b.size();
        return b;
    }
    QtSerialPort port_;
};

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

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

    double sheetSeconds = 0, neededSeconds = 0, cpuSeconds = 0, pauseCpuSeconds = 0;
    for (auto _ : bench) {
        const qint64 before = port.bytes;
        const double cpu = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const TurnOutcome outcome = testing::turnOf(state, backend);
        backend.putInTray(Tray::Accepted);
        const double took = seconds(start);
        cpuSeconds += threadCpuSeconds() - cpu;
        bench.SetIterationTime(took);
        sheetSeconds += took;
        if (outcome != TurnOutcome::Sheet) bench.SkipWithError("no sheet");
        // The pause, measured beside the sheet in the same run.
        const double pauseCpu = threadCpuSeconds();
        const auto pause = std::chrono::steady_clock::now();
        sinePause(kStatusPausePasses);
        const double paused = seconds(pause);
        pauseCpuSeconds += threadCpuSeconds() - pauseCpu;
        neededSeconds += static_cast<double>(port.bytes - before) * 10.0 / kBaud + paused;
    }
    const double sheets = static_cast<double>(bench.iterations());
    bench.counters["ratio"] = sheetSeconds / neededSeconds;
    bench.counters["needed_ms"] = 1e3 * neededSeconds / sheets;
    bench.counters["cpu_waiting_ms"] = 1e3 * (cpuSeconds - pauseCpuSeconds) / sheets;
    reader.terminate();
    reader.waitForFinished(10000);
}
BENCHMARK(SerialPtySheet)->Iterations(kSheets)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnel

BENCHMARK_MAIN();
