// The window through a long batch: the main window on Qt's offscreen platform (painting into
// its own images, as on a screen), "&Oku" on the simulated OMRAPI library with the pipeline's
// form of 100 windows, kSheets sheets, the grid showing them as they come. A timer that runs
// at every pass of the event loop watches the sheet counter and the gaps between passes:
// - `ms_per_sheet_at_1k` ... `_at_100k`: the time a sheet takes with that many rows in the
//   grid, the median of the ten blocks of 100 sheets before it (the first block starts at the
//   first sheet);
// - `ratio`: the figure at 100k over the one at 1k;
// - `longest_stall_ms`: the longest time the window handled no event between the first sheet
//   and the last (and `stall_at_rows`, the rows it had then); `longest_stall_cpu_ms` the most
//   processor time the window's thread spent between two passes, which a loaded machine's
//   scheduler does not lengthen;
// - `rss_mb_at_1k`, `rss_mb_at_100k`: the process's resident memory then.
// The program folder is in /dev/shm where there is one, so that the full sync of every sheet
// on a shared disk neither hides the window's own costs nor passes for a stall of the window.
// VARNEL_BENCH_WINDOW_SHEETS changes the sheets (at least 1,000; for a quick look).

#include <benchmark/benchmark.h>
#include <time.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/pipeline_form.h"
#include "bench/sparse_deck.h"
#include "sekonic_usb/omrapi_library.h"
#include "settings/settings_file.h"
#include "text/textfile.h"
#include "ui/main_form.h"

using namespace varnel;

namespace {

constexpr int kSheets = 100000;
constexpr int kBlock = 100;
using Clock = std::chrono::steady_clock;

int sheetCount() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VARNEL_BENCH_WINDOW_SHEETS", &ok);
    return ok && n >= 1000 ? n : kSheets;
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toDouble() / 1024;
    return 0;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// What the event loop shows while the batch runs.
struct Watch {
    std::vector<Clock::time_point> sheetAt;  // when the counter first showed n
    std::vector<double> rssAt;               // resident memory then, MB
    Clock::duration longestStall{};
    int stallRows = 0;
    double longestCpuStallMs = 0;
    Clock::time_point lastPass{};
    double lastPassCpuMs = 0;
    int shown = 0;
};

// Median time a sheet of the ten blocks of kBlock sheets that end at `rows`.
double perSheetAt(const Watch& w, int rows) {
    std::vector<double> blocks;
    for (int end = rows; end > std::max(1, rows - 10 * kBlock); end -= kBlock) {
        const int begin = std::max(1, end - kBlock);
        blocks.push_back(ms(w.sheetAt[end] - w.sheetAt[begin]) / (end - begin));
    }
    return median(blocks);
}

void WindowBatch(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "ui_window_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    if (!QApplication::instance()) new QApplication(argc, argv);

    const int sheets = sheetCount();
    const QString shm = QStringLiteral("/dev/shm");
    const bool onShm = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable();
    QTemporaryDir folder(onShm ? shm + QStringLiteral("/varnel-bench-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/varnel-bench-XXXXXX"));
    QTemporaryDir decks;
    const QStringList formLines = bench::pipelineFormLines();
    Settings settings;
    settings.connection = Connection::Usb;
    const QString deck = decks.filePath(QStringLiteral("deck.txt"));
    if (!bench::writeSparsePipelineDeck(deck, sheets) ||
        !QFile::copy(QStringLiteral(VARNEL_SIM_OMRAPI), folder.filePath(omrApiFileName())) ||
        !writeTextLines(folder.filePath(QStringLiteral("sinav.fmt")), formLines) ||
        !writeSettingsFile(folder.path(), settings) ||
        !QFile::link(deck, folder.filePath(QStringLiteral("sim-deck.txt")))) {
        state.SkipWithError("the program folder could not be made");
        return;
    }
    const QString dataFile = folder.filePath(QStringLiteral("cevap.dat"));

    Watch w;
    for (auto _ : state) {
        MainForm window(folder.path());
        window.onEnd = [](int) {};
        window.show();
        window.Combo1()->setEditText(QStringLiteral("SINAV"));
        auto* counter = window.findChild<QLabel*>(QStringLiteral("Label2_0"));
        if (!counter) {
            state.SkipWithError("no sheet counter");
            return;
        }
        w = Watch{};
        w.sheetAt.resize(static_cast<std::size_t>(sheets) + 1);
        w.rssAt.resize(static_cast<std::size_t>(sheets) + 1);
        QTimer pass;
        pass.setInterval(0);
        QObject::connect(&pass, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            if (w.shown >= 1 && w.shown < sheets && now - w.lastPass > w.longestStall) {
                w.longestStall = now - w.lastPass;
                w.stallRows = w.shown;
            }
            w.lastPass = now;
            const double cpu = threadCpuMs();
            if (w.shown >= 1 && w.shown < sheets)
                w.longestCpuStallMs = std::max(w.longestCpuStallMs, cpu - w.lastPassCpuMs);
            w.lastPassCpuMs = cpu;
            const int n = counter->text().toInt();
            if (n > w.shown && n <= sheets) {
                for (int k = w.shown + 1; k <= n; ++k) w.sheetAt[k] = now;
                if (n == 1000 || n == sheets) w.rssAt[n] = residentMb();
                w.shown = n;
            }
            // The data file's dialog at the start, the empty tray's question at the end.
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                dialog->selectFile(dataFile);
                static_cast<QDialog*>(dialog)->accept();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == u"&Hayır") b->click();
            }
        });
        pass.start();
        window.button(QStringLiteral("Command1"))->click();
        pass.stop();
        if (w.shown != sheets) {
            state.SkipWithError("the batch did not read every sheet");
            return;
        }
    }
    const int marks[] = {1000, 10000, 50000, 100000};
    for (const int rows : marks)
        if (rows <= sheets)
            state.counters["ms_per_sheet_at_" + std::to_string(rows / 1000) + "k"] =
                perSheetAt(w, rows);
    state.counters["ms_per_sheet_at_end"] = perSheetAt(w, sheets);
    state.counters["ratio"] = perSheetAt(w, sheets) / perSheetAt(w, 1000);
    state.counters["longest_stall_ms"] = ms(w.longestStall);
    state.counters["stall_at_rows"] = w.stallRows;
    state.counters["longest_stall_cpu_ms"] = w.longestCpuStallMs;
    state.counters["rss_mb_at_1k"] = w.rssAt[1000];
    state.counters["rss_mb_at_end"] = w.rssAt[static_cast<std::size_t>(sheets)];
}
BENCHMARK(WindowBatch)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
