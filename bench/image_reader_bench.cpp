// The reader of page images, timed on pages of random sheets the simulated scanner made at
// 200 dpi (tests/support/page_accuracy.h):
//
// - ImagePage/SET: a page's work beyond decoding its file (finding the sheet, the QR code,
//   every bubble's level, the doubtful windows and their crops) against the decoding of that
//   file (read and decoded to grey), both on the same files in the same run: `ratio`.
// - ImageFolder/pages:2000: a folder of 2,000 pages read in order through the reader's
//   read-ahead, first one page at a time, then as many at once as the process has cores:
//   `scaling` is the second's pages a second over cores times the first's. The machine's
//   load average at the start stands beside it (`load`), and the processor time a page of
//   the second over the first's (`cpu_ratio`), the cores it kept busy (`cores_busy`) and the
//   scaling over those (`scaling_busy`): on a shared machine the other load takes cores.
//   ImageFolderFewWorkers/2000/4: the same with four workers.
// - ImageMemory: the headless runner (varnel-batch --reader image) reading a whole batch of
//   200 and of 20,000 pages: the peak resident memory of each run and their difference
//   (`growth_mb`).
//
// The folders hold hard links to a few dozen distinct pages, so 20,000 pages take the disk
// room of those.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>

#include "bench/image_pages.h"
#include "image/page_file.h"
#include "image/page_reading.h"
#include "image/read_ahead.h"

extern char** environ;

using namespace varnel;
using varnel::bench::PageSet;
using varnel::bench::pageSet;

namespace {

double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

void imagePage(benchmark::State& state, const char* set) {
    const PageSet& p = pageSet(QString::fromLatin1(set));
    double decodeMs = 0, readMs = 0;
    long pages = 0;
    for (auto _ : state) {
        double decode = 0, read = 0;
        for (const QString& file : p.files) {
            QElapsedTimer t;
            t.start();
            const image::PageImage page = image::readPage(file, 1);
            decode += ms(t);
            t.restart();
            const image::PageReading r = image::readPageImage(page.grey, p.expect);
            read += ms(t);
            if (!r.ok) {
                state.SkipWithError(qPrintable(file + u' ' + r.reason));
                return;
            }
        }
        decodeMs += decode, readMs += read, pages += p.files.size();
        state.SetIterationTime((decode + read) / 1000 / double(p.files.size()));
    }
    state.counters["decode_ms"] = decodeMs / double(pages);
    state.counters["reader_ms"] = readMs / double(pages);
    state.counters["ratio"] = readMs / decodeMs;
}

int processCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// A folder of `count` pages, hard links to the set's pages in turn, named in reading order.
QString pageFolder(const PageSet& p, const QString& name, int count) {
    const QString dir = p.dir.filePath(name);
    if (QDir(dir).exists()) return dir;
    QDir().mkpath(dir);
    for (int k = 0; k < count; ++k) {
        const QString from = p.files[k % p.files.size()];
        const QString to = QStringLiteral("%1/%2.%3")
                               .arg(dir)
                               .arg(k + 1, 6, 10, QChar(u'0'))
                               .arg(QFileInfo(from).suffix());
        if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            QFile::copy(from, to);
    }
    return dir;
}

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct FolderRun {
    double pagesPerSecond = 0;  // 0 when a page came out of order or did not read
    double cpuMsPerPage = 0;    // the process's processor time a page, every thread's
};

// The folder read through the read-ahead with `workers` workers.
FolderRun folderRun(const PageSet& p, const QString& dir, int workers) {
    image::FolderSource source(dir, 0);
    image::ReadAhead ahead([&] { return source.next(); }, p.expect, workers);
    QElapsedTimer t;
    t.start();
    const double cpu = processCpuMs();
    int k = 0;
    while (std::optional<image::PageReading> r = ahead.take()) {
        ++k;
        if (!r->ok || QFileInfo(r->ref.file).completeBaseName().toInt() != k) return {};
    }
    return {double(k) / (ms(t) / 1000), (processCpuMs() - cpu) / k};
}

void imageFolder(benchmark::State& state) {
    const PageSet& p = pageSet(QStringLiteral("scanner"));
    const int count = int(state.range(0));
    const QString dir = pageFolder(p, QStringLiteral("klasor-%1").arg(count), count);
    // A second argument reads with that many workers instead of one a core: on a machine
    // whose other load leaves few cores free, the scaling of a few workers.
    const int cores = state.range(1) > 0 ? int(state.range(1)) : processCores();
    const double load = loadAverage();
    FolderRun one, all;
    for (auto _ : state) {
        one = folderRun(p, dir, 1);
        all = folderRun(p, dir, cores);
        if (one.pagesPerSecond <= 0 || all.pagesPerSecond <= 0) {
            state.SkipWithError("a page did not read, or came out of order");
            return;
        }
        state.SetIterationTime(double(count) / all.pagesPerSecond);
    }
    state.counters["cores"] = cores;
    state.counters["load"] = load;
    state.counters["pages_per_s_1"] = one.pagesPerSecond;
    state.counters["pages_per_s_all"] = all.pagesPerSecond;
    state.counters["scaling"] = all.pagesPerSecond / (cores * one.pagesPerSecond);
    // Processor time a page with every core over with one: above 1 when the workers slow
    // each other down (or the machine's other load shares their cores).
    state.counters["cpu_ratio"] = all.cpuMsPerPage / one.cpuMsPerPage;
    // The cores the run kept busy on average, and the scaling over those: what the machine's
    // other load left to the reader, and how well it used them.
    const double busy = all.cpuMsPerPage * all.pagesPerSecond / 1000;
    state.counters["cores_busy"] = busy;
    state.counters["scaling_busy"] = all.pagesPerSecond / (busy * one.pagesPerSecond);
}

// Runs the program with its output thrown away and waits for it; its peak resident memory in
// megabytes (the kernel's count for a child), or -1 when it failed.
double spawnPeakMb(char** argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return double(usage.ru_maxrss) / 1024;
}

// The program's peak, measured by a fresh copy of this executable (`--peak-of`): a child
// spawned from this large process would count this process's own peak as its start.
double peakMb(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"/proc/self/exe", "--peak-of"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    close(out[0]);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::atof(text.c_str());
}

// varnel-batch reading a folder of `pages` pages of the plain form in a fresh program folder.
double batchPeakMb(const PageSet& p, int pages) {
    const QString folder = pageFolder(p, QStringLiteral("toplu-%1").arg(pages), pages);
    const QString program = p.dir.filePath(QStringLiteral("program-%1").arg(pages));
    QDir(program).removeRecursively();
    QDir().mkpath(program);
    QFile fmt(program + QStringLiteral("/sade.fmt"));
    if (!fmt.open(QIODevice::WriteOnly) || fmt.write(p.bytes) != p.bytes.size()) return -1;
    fmt.close();
    return peakMb({VARNEL_BATCH, "--dir", program.toStdString(), "--form", "sade", "--data",
                   (program + QStringLiteral("/sade.dat")).toStdString(), "--reader", "image",
                   "--pages", folder.toStdString()});
}

void imageMemory(benchmark::State& state) {
    const PageSet& p = pageSet(QStringLiteral("scanner"), QStringLiteral("sade"));
    double small = 0, large = 0;
    for (auto _ : state) {
        small = batchPeakMb(p, 200);
        large = batchPeakMb(p, 20000);
        if (small < 0 || large < 0) {
            state.SkipWithError("varnel-batch failed");
            return;
        }
        state.SetIterationTime(1);
    }
    state.counters["peak_mb_200"] = small;
    state.counters["peak_mb_20000"] = large;
    state.counters["growth_mb"] = large - small;
}

}  // namespace

BENCHMARK_CAPTURE(imagePage, clean, "clean")->Name("ImagePage/clean")->UseManualTime();
BENCHMARK_CAPTURE(imagePage, scanner, "scanner")->Name("ImagePage/scanner")->UseManualTime();
BENCHMARK_CAPTURE(imagePage, phone, "phone")->Name("ImagePage/phone")->UseManualTime();
BENCHMARK_CAPTURE(imagePage, bilevel, "bilevel")->Name("ImagePage/bilevel")->UseManualTime();
BENCHMARK(imageFolder)->Name("ImageFolder")->Arg(2000)->Iterations(1)->UseManualTime();
BENCHMARK(imageFolder)
    ->Name("ImageFolderFewWorkers")
    ->Args({2000, 4})
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(imageMemory)->Name("ImageMemory")->Iterations(1)->UseManualTime();

int main(int argc, char** argv) {
    if (argc > 2 && std::string_view(argv[1]) == "--peak-of") {
        const double mb = spawnPeakMb(argv + 2);
        std::printf("%.3f\n", mb);
        return mb < 0 ? 1 : 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
