// One sheet over the simulated serial reader in process. The reader answers at once and its
// port never waits, so the measured time is the pauses plus the decoding (the status pause,
// cutting and decoding the reply), not what a sheet costs over a real line: that is
// sim_serial_pty_bench. The wire time the same bytes take at 38400 baud (10 bits a character)
// is reported beside it.

#include <benchmark/benchmark.h>

#include "batch/program_state.h"
#include "batch/scripted_operator.h"
#include "bench/serial_fixture.h"
#include "sekonic_serial/sekonic_serial_backend.h"
#include "sekonic_serial/serial_link.h"
#include "sim/serial_reader.h"
#include "tests/support/program_readers.h"

namespace varnel {
namespace {

void SerialSheet(benchmark::State& bench) {
    ScriptedOperator op;
    ProgramState state(op);
    state.batch.form = ::varnel::bench::serialForm();
    state.batch.IdlePollLimit = 1000;
    const sim::Deck deck = ::varnel::bench::serialDeck(1);
    qint64 bytes = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        sim::SerialReaderSim reader(deck, {false, 40});
        auto port = std::make_unique<sim::SimSerialPort>(reader);
        sim::SimSerialPort* wire = port.get();
        port->open();
        testing::serialConnection(state).port = std::move(port);
        for (const WindowDef& w : state.batch.form.windows)
            testing::serialReader(state).formWindow(w.Win, w.Tip);
        const qint64 before = wire->bytesWritten() + wire->bytesRead();
        bench.ResumeTiming();
        benchmark::DoNotOptimize(testing::turnOf(state, testing::serialReader(state)));
        bench.PauseTiming();
        bytes = wire->bytesWritten() + wire->bytesRead() - before;
        testing::serialConnection(state).port.reset();
        bench.ResumeTiming();
    }
    bench.counters["wire_bytes"] = static_cast<double>(bytes);
    bench.counters["wire_ms_38400"] = static_cast<double>(bytes) * 10.0 * 1000.0 / 38400.0;
}
BENCHMARK(SerialSheet)->Unit(benchmark::kMillisecond);

// The fixed pause after "?", the largest share of the program's work for a sheet.
void SerialStatusPause(benchmark::State& bench) {
    for (auto _ : bench) sinePause(kStatusPausePasses);
}
BENCHMARK(SerialStatusPause)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnel

BENCHMARK_MAIN();
