// Decoding one side of a real exam sheet (48 positions x 155 lines): an identity number of
// 11 digits, a name of 20 letters and 100 answers of five choices, each answer its own
// window, as the forms of a school exam have them: 102 windows. The marks are laid from
// known texts; the decoded texts are checked against them once, before the timed loop.

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <random>
#include <vector>

#include "decode/decoders.h"
#include "decode/marks.h"
#include "formdef/form.h"

using namespace varnel;

namespace {

struct Window {
    char tip;  // 'H': a character per position, 'T': a character per line
    int x1, x2, y1, y2;
    QString Cozx;
    QString expected;
};

constexpr int kThreshold = 7;

// Pencil marks of 11 to 14 on paper of 0 to 2; a row marked twice at the same level reads as
// a multiple mark.
class Sheet {
  public:
    Sheet() {
        for (int p = 0; p < MarkGrid::kPositions; ++p)
            for (int l = 0; l < MarkGrid::kLines; ++l) marks.set(p, l, paper_(rng_));
    }
    void mark(int position, int line, int level = 0) {
        marks.set(position - 1, line - 1, level ? level : pencil_(rng_));
    }
    int pencil() { return pencil_(rng_); }
    MarkGrid marks;

  private:
    std::mt19937 rng_{42};
    std::uniform_int_distribution<int> paper_{0, 2}, pencil_{11, 14};
};

// Identity on lines 1-10 (a digit a line), name on lines 12-40 (a letter a line), answers in
// four blocks of 25 lines from line 45, five positions each.
std::vector<Window> fillIn(Sheet& sheet) {
    std::vector<Window> windows;
    const QString id = QStringLiteral("30571248016");
    Window identity{'H', 1, 10, 1, 11, QStringLiteral("0123456789"), id};
    for (int p = 0; p < id.size(); ++p) sheet.mark(1 + p, 1 + id[p].unicode() - u'0');
    windows.push_back(identity);

    const QString name = QStringLiteral("AYŞE GÜLÇİN ÖZTÜRK").leftJustified(20, u' ');
    Window person{'H', 12, 40, 1, 20, QStringLiteral(" "), name};
    for (int p = 0; p < name.size(); ++p) {
        const qsizetype letter = letterList().indexOf(name[p]);
        if (letter >= 0) sheet.mark(1 + p, 12 + static_cast<int>(letter));
    }
    windows.push_back(person);

    const QString choices = QStringLiteral("ABCDE");
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> choice(0, 4);
    for (int q = 0; q < 100; ++q) {
        const int line = 45 + q % 25, first = 1 + (q / 25) * 6;
        Window answer{'T', line, line, first, first + 4, choices, {}};
        if (q % 20 == 7) {
            answer.expected = QStringLiteral(" ");  // left empty
        } else if (q % 30 == 11) {
            const int level = sheet.pencil(), c = choice(rng);
            sheet.mark(first + c, line, level);
            sheet.mark(first + (c + 2) % 5, line, level);
            answer.expected = QStringLiteral("*");
        } else {
            const int c = choice(rng);
            sheet.mark(first + c, line);
            answer.expected = choices.mid(c, 1);
        }
        windows.push_back(answer);
    }
    return windows;
}

QString decode(const MarkGrid& m, const Window& w) {
    static const DecodeOptions o;
    static const QString YonuX = QStringLiteral("1");
    return w.tip == 'T' ? USB_Ts_Coz(m, o, w.x1, w.x2, w.y1, w.y2, kThreshold, w.Cozx, YonuX, 1)
                        : USB_Hr_Coz(m, o, w.x1, w.x2, w.y1, w.y2, kThreshold, w.Cozx, YonuX, 1);
}

void DecodeSheetSide(benchmark::State& state) {
    Sheet sheet;
    const std::vector<Window> windows = fillIn(sheet);
    for (const Window& w : windows) {
        if (decode(sheet.marks, w) != w.expected) {
            state.SkipWithError(qPrintable(QStringLiteral("window %1,%2 reads \"%3\", not \"%4\"")
                                               .arg(w.x1)
                                               .arg(w.y1)
                                               .arg(decode(sheet.marks, w), w.expected)));
            return;
        }
    }
    for (auto _ : state)
        for (const Window& w : windows) {
            QString text = decode(sheet.marks, w);
            benchmark::DoNotOptimize(text);
        }
    state.counters["windows"] = static_cast<double>(windows.size());
    state.SetLabel("goal: below 10 us per sheet side");
}
BENCHMARK(DecodeSheetSide)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
