// The reader of page images against the deck generator, the full figure: sheets of the sample
// forms answered at random and marked as people mark them (light pencil, partial fills,
// ticks, crosses, erasures, stray dots, now and then two marks in a row), scanned by the
// simulated scanner under each distortion set and dpi with pages that must not read among
// them (blank, another form's, cut; now and then a sheet fed upside down, which reads), read
// by whole batches (tests/support/page_accuracy.h). One line a set and dpi: the sheets, the
// characters of the lines the generator expects, the wrong characters in the data file, the
// doubtful windows put to the operator (and how many of them the reader had read otherwise
// than the page shows), and the pages that must not read made error sheets. Every wrong line
// goes to stderr.
//
//   build/bench/image_accuracy_bench [SHEETS [SET:DPI ...]]   # 1000 a set, every set
//   VARNEL_ACCURACY_KEEP=DIR keeps the folder of every batch with a wrong character;
//   VARNEL_ACCURACY_FROM=N starts at batch N (25 sheets a batch), to read one batch again.

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/support/gui_app.h"
#include "tests/support/page_accuracy.h"

using namespace varnel;

namespace {

// Sheets a batch: each batch is one form's, the forms in turn.
constexpr int kBatch = 25;

}  // namespace

int main(int argc, char** argv) {
    // bench/run calls every benchmark with the options of Google Benchmark: this long run
    // (about a quarter of an hour for the full figure) is left to be run by hand.
    if (argc > 1 && std::string_view(argv[1]).starts_with("--benchmark")) {
        std::fprintf(stderr, "image_accuracy_bench: run by hand for the full figure\n");
        return 0;
    }
    varnel::testing::guiApp();
    // VARNEL_ACCURACY_KEEP=DIR keeps every batch with a wrong character under DIR.
    const QString keep = qEnvironmentVariable("VARNEL_ACCURACY_KEEP");
    // VARNEL_ACCURACY_FROM=N starts at the batch N (from 0) of each set, to read it again.
    const int first = qEnvironmentVariableIntValue("VARNEL_ACCURACY_FROM");
    const int sheets = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    std::vector<std::pair<QString, int>> sets;
    for (int k = 2; k < argc; ++k) {
        const QStringList parts = QString::fromLocal8Bit(argv[k]).split(u':');
        sets.emplace_back(parts.value(0), parts.value(1, QStringLiteral("200")).toInt());
    }
    if (sets.empty())
        for (const char* set : {"clean", "scanner", "bilevel"})
            for (int dpi : {150, 200, 300}) sets.emplace_back(QString::fromLatin1(set), dpi);
    if (argc <= 2) sets.emplace_back(QStringLiteral("phone"), 200);
    const QString forms[] = {QStringLiteral("sinav"), QStringLiteral("deneme"),
                             QStringLiteral("anket"), QStringLiteral("kurs")};
    std::printf(
        "set      dpi  sheets  pages  chars   wrong  lost  asked  (read otherwise)  "
        "refused  seconds\n");
    std::fflush(stdout);
    for (const auto& [set, dpi] : sets) {
        if (!scans::distortionNamed(set)) {
            std::fprintf(stderr, "no distortion set %s\n", qPrintable(set));
            return 2;
        }
        varnel::testing::AccuracyCount total;
        QElapsedTimer clock;
        clock.start();
        for (int done = 0, batch = first; done < sheets; done += kBatch, ++batch) {
            varnel::testing::AccuracyRun run;
            run.form = forms[batch % 4];
            run.set = set;
            run.dpi = dpi;
            run.sheets = std::min(kBatch, sheets - done);
            run.seed = std::uint32_t(1000 * dpi + batch + 1);
            QTemporaryDir dir;
            const varnel::testing::AccuracyCount c =
                varnel::testing::readScannedBatch(run, dir.path());
            for (const QString& line : c.wrongLines)
                std::fprintf(stderr, "seed %u: %s\n", run.seed, qPrintable(line));
            // The batch's folder (pages, data file, transcript) kept to look at.
            if (c.wrong && !keep.isEmpty()) {
                const QString to =
                    QStringLiteral("%1/%2-%3-%4").arg(keep, set).arg(dpi).arg(run.seed);
                QDir().mkpath(keep);
                dir.setAutoRemove(!QDir().rename(dir.path(), to));
            }
            total += c;
        }
        std::printf("%-8s %3d  %6ld  %5ld  %6ld  %5ld  %4ld  %5ld  (%ld)  %ld of %ld  %.0f\n",
                    qPrintable(set), dpi, total.sheets, total.pages, total.chars, total.wrong,
                    total.lost, total.asked, total.caught, total.refused, total.mustNotRead,
                    double(clock.elapsed()) / 1000);
        std::fflush(stdout);
    }
    return 0;
}
