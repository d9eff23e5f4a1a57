// Decoding one full side of a 48 x 155 sheet: an identity number, a name of 20 letters and
// 100 answer rows of five choices.

#include <benchmark/benchmark.h>

#include <QString>
#include <random>
#include <vector>

#include "decode/decoders.h"
#include "decode/marks.h"

using namespace varnel;

namespace {

struct Window {
    char tip;
    int x1, x2, y1, y2;
    QString Cozx;
};

// Identity number: 11 positions of ten digits down the lines. Name: 20 positions of the
// 29 letters. Answers: four blocks of 25 lines, five choices each.
std::vector<Window> form() {
    std::vector<Window> windows = {
        {'H', 1, 10, 1, 11, QStringLiteral("0123456789")},
        {'H', 12, 40, 1, 20, QStringLiteral(" ")},
    };
    for (int block = 0; block < 4; ++block)
        windows.push_back({'T', 45, 69, 1 + block * 6, 5 + block * 6, QStringLiteral("ABCDE")});
    return windows;
}

// One filled-in sheet: pencil marks at 11 to 14 on paper of 0 to 2, one row in twenty left
// empty, one in thirty marked twice.
UsbMarks sheet(const std::vector<Window>& windows) {
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> paper(0, 2), pencil(11, 14);
    UsbMarks m;
    for (int p = 0; p < UsbMarks::kPositions; ++p)
        for (int l = 0; l < UsbMarks::kLines; ++l) m.set(p, l, paper(rng));
    for (const Window& w : windows) {
        const bool perLine = w.tip == 'T';
        const int rows = perLine ? w.x2 - w.x1 + 1 : w.y2 - w.y1 + 1;
        const int cells = perLine ? w.y2 - w.y1 + 1 : w.x2 - w.x1 + 1;
        std::uniform_int_distribution<int> cell(0, cells - 1);
        for (int r = 0; r < rows; ++r) {
            const int marks = r % 20 == 7 ? 0 : r % 30 == 11 ? 2 : 1;
            for (int k = 0; k < marks; ++k) {
                const int c = cell(rng);
                if (perLine)
                    m.set(w.y1 - 1 + c, w.x1 - 1 + r, pencil(rng));
                else
                    m.set(w.y1 - 1 + r, w.x1 - 1 + c, pencil(rng));
            }
        }
    }
    return m;
}

void DecodeSheetSide(benchmark::State& state) {
    const std::vector<Window> windows = form();
    const UsbMarks m = sheet(windows);
    const DecodeOptions o;
    const QString YonuX = QStringLiteral("1");
    const int t = 7;
    for (auto _ : state) {
        for (const Window& w : windows) {
            QString text = w.tip == 'T'
                               ? USB_Ts_Coz(m, o, w.x1, w.x2, w.y1, w.y2, t, w.Cozx, YonuX, 1)
                               : USB_Hr_Coz(m, o, w.x1, w.x2, w.y1, w.y2, t, w.Cozx, YonuX, 1);
            benchmark::DoNotOptimize(text);
        }
    }
    state.counters["goal_us"] = 20;
    state.SetLabel("goal: below 20 us per sheet side");
}
BENCHMARK(DecodeSheetSide)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
