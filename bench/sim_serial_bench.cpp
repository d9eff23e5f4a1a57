// One sheet over the simulated serial reader. The reader answers at once, so the measured
// time is the program's own work (status pause, waits, cutting and decoding); the wire time
// the same bytes take at 38400 baud (10 bits a character) is reported beside it.

#include <benchmark/benchmark.h>

#include "batch/program_state.h"
#include "batch/scripted_operator.h"
#include "sekonic_serial/sekonic_serial_backend.h"
#include "sekonic_serial/serial_link.h"
#include "sim/serial_reader.h"
#include "tests/support/program_readers.h"

namespace varnel {
namespace {

// 30 answers of five choices on lines 1-30 and a ten-digit number on lines 31-40.
FormDefinition benchForm() {
    FormDefinition form;
    form.ReadingLineCount = 40;
    form.ThresholdHex = QStringLiteral("5");
    WindowDef answers;
    answers.x1 = 1, answers.x2 = 30, answers.y1 = 1, answers.y2 = 5;
    answers.Tip = QStringLiteral("T");
    answers.OutWidth = 30;
    answers.Cozx = QStringLiteral("ABCDE");
    answers.FieldCode = QStringLiteral("G1");
    answers.Win = QStringLiteral("013001010501");
    WindowDef number;
    number.x1 = 31, number.x2 = 40, number.y1 = 1, number.y2 = 10;
    number.Tip = QStringLiteral("H");
    number.OutWidth = 10;
    number.Cozx = QStringLiteral("0123456789");
    number.FieldCode = QStringLiteral("E1");
    number.Win = QStringLiteral("311001011001");
    form.windows = {answers, number};
    form.WindowCount = 2;
    return form;
}

sim::Deck benchDeck() {
    sim::DeckSheet sheet;
    for (int line = 0; line < 30; ++line) sheet.front.set(line % 5, line, 15);
    for (int p = 0; p < 10; ++p) sheet.front.set(p, 30 + (p * 3) % 10, 15);
    sim::Deck deck;
    deck.sheets.push_back(sheet);
    return deck;
}

void SerialSheet(benchmark::State& bench) {
    ScriptedOperator op;
    ProgramState state(op);
    state.batch.form = benchForm();
    state.batch.IdlePollLimit = 1000;
    const sim::Deck deck = benchDeck();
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
        benchmark::DoNotOptimize(testing::serialReader(state).turn());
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
