// The report of a large batch: 100,000 sheets of 120 questions on two booklets, from reading
// the form, the data file and the keys to the HTML page and the CSV on disk.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <random>

#include "report/options.h"
#include "report/report.h"
#include "report/report_error.h"
#include "text/textfile.h"

using namespace varnel;

namespace {

// Student number, name, booklet and three windows of 40 questions, A to E.
const QStringList kForm = {
    QStringLiteral("63=48=5=D=*= ="),
    QStringLiteral("03=12=01=10=1=D=0123456789=E0=Öğrenci No="),
    QStringLiteral("14=42=01=20=1=D=ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ=Y0=Adı Soyadı="),
    QStringLiteral("03=03=14=15=1=Y=AB=W0=Kitapçık="),
    QStringLiteral("05=44=01=05=1=Y=ABCDE=T0=Cevaplar 1-40="),
    QStringLiteral("05=44=08=12=1=Y=ABCDE=T0=Cevaplar 41-80="),
    QStringLiteral("05=44=15=19=1=Y=ABCDE=T0=Cevaplar 81-120="),
};

// Each character is drawn from 22 equally likely places: a choice from A to E has four of them,
// the blank and the star one each. About one answer in eleven is therefore not a letter.
QString answers(std::mt19937& random, int count) {
    static const QString marks = QStringLiteral("ABCDEABCDEABCDEABCDE *");
    QString out;
    for (int i = 0; i < count; ++i) out += marks[random() % marks.size()];
    return out;
}

// The generator's fixed seed and the order of the draws, key A, key B, then the sheets, make the
// files the same in every run.
void writeBatch(const QString& dir, int sheets) {
    std::mt19937 random(19);
    writeTextLines(dir + QStringLiteral("/sinav.fmt"), kForm);
    // A key row has the layout of a sheet's row: 10 digits, the name padded to 20 characters, the
    // booklet letter, then 120 answers, 151 characters in all.
    writeTextLines(dir + QStringLiteral("/anahtar.dat"),
                   {QStringLiteral("0000000000CEVAP ANAHTARI      A") + answers(random, 120),
                    QStringLiteral("0000000000CEVAP ANAHTARI      B") + answers(random, 120)});
    QStringList lines;
    // Odd sheets get booklet A and even ones B, so both keys are used equally.
    for (int n = 1; n <= sheets; ++n)
        lines << QString::number(2024000000 + n) + QStringLiteral("ÖĞRENCİ ŞÜKRÜ ÇAĞLAR") +
                     (n % 2 ? u'A' : u'B') + answers(random, 120);
    writeTextLines(dir + QStringLiteral("/sinav.dat"), lines);
}

void report120(benchmark::State& state) {
    QTemporaryDir dir;
    // Writing the batch stays before the loop and so out of the measured time.
    writeBatch(dir.path(), static_cast<int>(state.range(0)));
    report::ReportOptions o;
    o.form = dir.filePath(QStringLiteral("sinav.fmt"));
    o.data = dir.filePath(QStringLiteral("sinav.dat"));
    o.key = dir.filePath(QStringLiteral("anahtar.dat"));
    // These two must match the field names in kForm.
    o.booklet = QStringLiteral("Kitapçık");
    o.name = QStringLiteral("Adı Soyadı");
    o.out = dir.filePath(QStringLiteral("rapor.html"));
    o.csv = dir.filePath(QStringLiteral("puanlar.csv"));
    // Every iteration writes to the same two output paths.
    for (auto _ : state) {
        try {
            const report::ReportOutcome done = report::makeReport(o);
            if (done.sheets != state.range(0)) state.SkipWithError("sheets missing");
        } catch (const report::ReportError& e) {
            state.SkipWithError(e.message.toStdString().c_str());
        }
    }
    state.counters["sheets"] = static_cast<double>(state.range(0));
}

}  // namespace

// Wall-clock time is reported, over a fixed two iterations.
BENCHMARK(report120)->Arg(100000)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
