// What a long batch costs varnel-batch in memory: the program itself, run as a child process
// over the simulated OMRAPI library (the pipeline's form of 100 windows, no operator
// questions), once with kShortBatch sheets and once with kLongBatch sheets. Each run's peak
// resident memory is what /usr/bin/time reports for it ("%M", the kernel's maximum resident
// set size of the process): started from this large process directly, the child's count would
// begin with this process's pages. `growth_mb` is the long batch's peak less the short one's. The
// transcript goes through a pipe that the benchmark reads and counts (`transcript_kb_per_sheet`),
// as a terminal or a log would take it.
//
// The program folders are made in /dev/shm where there is one: the figure is memory, and a
// full sync of each of a million sheets on a shared disk would take the better part of an
// hour. The decks are written sparse (only the rows that hold marks) in the temporary folder
// and linked into the program folders. VARNEL_BENCH_LONG_BATCH changes the long batch's
// sheets (for a quick look).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <vector>

#include "bench/pipeline_form.h"
#include "bench/sparse_deck.h"
#include "sekonic_usb/omrapi_library.h"
#include "settings/settings_file.h"
#include "text/textfile.h"

extern char** environ;

using namespace varnel;

namespace {

constexpr int kShortBatch = 5000;
constexpr int kLongBatch = 1000000;
// GNU time (Debian "time").
constexpr char kTime[] = "/usr/bin/time";

int longBatch() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VARNEL_BENCH_LONG_BATCH", &ok);
    return ok && n > kShortBatch ? n : kLongBatch;
}

struct Run {
    bool ok = false;
    double peakMb = 0;
    double seconds = 0;
    qint64 transcriptBytes = 0;
    qint64 sheetLines = 0;
};

// varnel-batch on the folder under /usr/bin/time, its transcript read from a pipe.
Run runVarnelBatch(const QString& folder) {
    Run run;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const QByteArray dir = folder.toLocal8Bit();
    const QByteArray data = QDir(folder).filePath(QStringLiteral("cevap.dat")).toLocal8Bit();
    const QString peakFile = QDir(folder).filePath(QStringLiteral("peak-rss.txt"));
    std::vector<QByteArray> args = {kTime,        "-f",    "%M", "-o",     peakFile.toLocal8Bit(),
                                    VARNEL_BATCH, "--dir", dir,  "--form", "sinav",
                                    "--data",     data};
    std::vector<char*> argv;
    for (QByteArray& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, kTime, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return run;
    }
    // Counted as it comes: "sheet n accepted" lines.
    static const QByteArray kSheet = "\nsheet ";
    QByteArray tail = "\n";
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        run.transcriptBytes += n;
        QByteArray chunk = tail + QByteArray(buffer, static_cast<qsizetype>(n));
        run.sheetLines += chunk.count(kSheet);
        tail = chunk.right(kSheet.size() - 1);
    }
    ::close(pipeFds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QFile peak(peakFile);
    bool read = false;
    // Kilobytes.
    if (peak.open(QIODevice::ReadOnly))
        run.peakMb = peak.readAll().trimmed().toDouble(&read) / 1024.0;
    run.ok = read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void RunnerPeakMemory(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "batch_runner_memory_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);

    const QString shm = QStringLiteral("/dev/shm");
    const bool onShm = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable();
    QTemporaryDir folders(onShm ? shm + QStringLiteral("/varnel-bench-XXXXXX")
                                : QDir::tempPath() + QStringLiteral("/varnel-bench-XXXXXX"));
    QTemporaryDir decks;
    const QStringList formLines = bench::pipelineFormLines();
    Settings settings;
    settings.connection = Connection::Usb;
    const int sizes[] = {kShortBatch, longBatch()};
    Run runs[2];
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            state.PauseTiming();
            const QString deck = decks.filePath(QStringLiteral("deck-%1.txt").arg(sizes[k]));
            const QString folder = folders.filePath(QString::number(sizes[k]));
            const bool made =
                QDir().mkpath(folder) && bench::writeSparsePipelineDeck(deck, sizes[k]) &&
                QFile::copy(QStringLiteral(VARNEL_SIM_OMRAPI),
                            QDir(folder).filePath(omrApiFileName())) &&
                writeTextLines(QDir(folder).filePath(QStringLiteral("sinav.fmt")), formLines) &&
                writeSettingsFile(folder, settings) &&
                QFile::link(deck, QDir(folder).filePath(QStringLiteral("sim-deck.txt")));
            if (!made) {
                state.SkipWithError("the program folder could not be made");
                return;
            }
            state.ResumeTiming();
            runs[k] = runVarnelBatch(folder);
            state.PauseTiming();
            const auto lines = countDataLines(QDir(folder).filePath(QStringLiteral("cevap.dat")));
            if (!runs[k].ok || !lines || *lines != sizes[k] || runs[k].sheetLines != sizes[k]) {
                state.SkipWithError("the batch did not end normally or lost sheets");
                return;
            }
            // The long batch's files are large: gone before the next run.
            QDir(folder).removeRecursively();
            QFile::remove(deck);
            state.ResumeTiming();
        }
    }
    state.counters["peak_mb_short"] = runs[0].peakMb;
    state.counters["peak_mb_long"] = runs[1].peakMb;
    state.counters["growth_mb"] = runs[1].peakMb - runs[0].peakMb;
    state.counters["sheets_long"] = sizes[1];
    state.counters["us_per_sheet_long"] = 1e6 * runs[1].seconds / sizes[1];
    state.counters["transcript_kb_per_sheet"] =
        static_cast<double>(runs[1].transcriptBytes) / 1024.0 / sizes[1];
}
BENCHMARK(RunnerPeakMemory)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
