// The whole USB pipeline: varnel-batch's runner over the simulated OMRAPI library, a form of
// 100 windows, no operator questions; start, set-up, every sheet stored durably, and the
// export at the exit. One iteration is one batch of kSheets sheets. After each batch, paused,
// kSheets bare sqlite3 commits of one sheet's row in a scratch database beside it: `ratio` is
// the batch's time per sheet over one bare commit.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>

#include "batch/batch_runner.h"
#include "bench/bare_commit.h"
#include "bench/pipeline_form.h"
#include "formdef/form_reader.h"
#include "sekonic_usb/omrapi_library.h"
#include "settings/settings_file.h"
#include "sim/deck_generator.h"
#include "text/textfile.h"

using namespace varnel;

namespace {

constexpr int kSheets = 500;

void BatchPipeline(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "batch_pipeline_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);

    const QStringList form = bench::pipelineFormLines();
    const QString deck = bench::pipelineDeck(form, kSheets);
    Settings settings;
    settings.connection = Connection::Usb;
    const QString previous = QDir::currentPath();
    // The row that a sheet of the deck leaves in "okuma".
    QStringList row = {QStringLiteral("0000000007")};
    for (int i = 0; i < 99; ++i) row.append(QString(QChar(u'A' + (7 + i) % 5)));
    double bareSeconds = 0, batchSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A folder and library copy of its own: every batch gets a fresh simulated reader.
        QTemporaryDir dir;
        QFile::copy(QStringLiteral(VARNEL_SIM_OMRAPI), dir.filePath(omrApiFileName()));
        writeTextLines(dir.filePath(QStringLiteral("sinav.fmt")), form);
        writeSettingsFile(dir.path(), settings);
        QFile f(dir.filePath(QStringLiteral("sim-deck.txt")));
        f.open(QIODevice::WriteOnly);
        f.write(deck.toUtf8());
        f.close();
        RunnerOptions options;
        options.programDir = dir.path();
        options.formName = QStringLiteral("sinav");
        options.dataFile = dir.filePath(QStringLiteral("cevap.dat"));
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const int status = runBatch(options, [](const QString&) {});
        batchSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        if (status != kRunExited) state.SkipWithError("the batch did not end normally");
        const auto lines = countDataLines(dir.filePath(QStringLiteral("cevap.dat")));
        if (!lines || *lines != kSheets) state.SkipWithError("sheets were lost");
        QDir::setCurrent(previous);
        bench::BareCommit bare(dir.filePath(QStringLiteral("bare.db")),
                               dir.filePath(QStringLiteral("okuma.mdb")));
        bare.setRow(row);
        for (int s = 1; s <= kSheets; ++s) bareSeconds += bare.commit(s);
        if (!bare.ok()) state.SkipWithError("the bare commit failed");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSheets);
    state.counters["sheets/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kSheets), benchmark::Counter::kIsRate);
    const double sheets = static_cast<double>(state.iterations() * kSheets);
    state.counters["bare_us"] = 1e6 * bareSeconds / sheets;
    state.counters["ratio"] = batchSeconds / bareSeconds;
}
BENCHMARK(BatchPipeline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
