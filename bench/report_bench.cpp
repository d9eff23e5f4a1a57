// The report of a large batch: 100,000 sheets of 120 questions on two booklets, from reading
// the form, the data file and the keys to the HTML page and the CSV on disk; and the same
// batch with every option a school uses (class list, net scores, three tests, workbook,
// question figures), run as the program is run, with its peak memory.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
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

// Draws from 22 marks: each letter fills four places, the space and the asterisk one each, so
// about one answer in eleven is no letter.
QString answers(std::mt19937& random, int count) {
    static const QString marks = QStringLiteral("ABCDEABCDEABCDEABCDE *");
    QString out;
    for (int i = 0; i < count; ++i) out += marks[random() % marks.size()];
    return out;
}

// The fixed seed gives the same batch on every run. Both keys are drawn before the first sheet, so
// changing the number or order of draws changes the marks that follow.
void writeBatch(const QString& dir, int sheets) {
    std::mt19937 random(19);
    writeTextLines(dir + QStringLiteral("/sinav.fmt"), kForm);
    // Key lines are laid out like sheet lines: a ten-digit number, a name padded to twenty
    // characters, the booklet letter, then 120 answers.
    writeTextLines(dir + QStringLiteral("/anahtar.dat"),
                   {QStringLiteral("0000000000CEVAP ANAHTARI      A") + answers(random, 120),
                    QStringLiteral("0000000000CEVAP ANAHTARI      B") + answers(random, 120)});
    QStringList lines;
    // Sheet 1 is 2024000001 on booklet A, sheet 2 is 2024000002 on booklet B. The number takes ten
    // characters and the name exactly twenty, so the booklet stands in column 31.
    for (int n = 1; n <= sheets; ++n)
        lines << QString::number(2024000000 + n) + QStringLiteral("ÖĞRENCİ ŞÜKRÜ ÇAĞLAR") +
                     (n % 2 ? u'A' : u'B') + answers(random, 120);
    writeTextLines(dir + QStringLiteral("/sinav.dat"), lines);
}

// Calls makeReport in this process; the batch is written before the loop, so the time leaves out
// making it.
void report120(benchmark::State& state) {
    QTemporaryDir dir;
    writeBatch(dir.path(), static_cast<int>(state.range(0)));
    report::ReportOptions o;
    o.form = dir.filePath(QStringLiteral("sinav.fmt"));
    o.data = dir.filePath(QStringLiteral("sinav.dat"));
    o.key = dir.filePath(QStringLiteral("anahtar.dat"));
    // These two are window names from kForm, so renaming a window there means changing them here.
    o.booklet = QStringLiteral("Kitapçık");
    o.name = QStringLiteral("Adı Soyadı");
    o.out = dir.filePath(QStringLiteral("rapor.html"));
    o.csv = dir.filePath(QStringLiteral("puanlar.csv"));
    for (auto _ : state) {
        try {
            const report::ReportOutcome done = report::makeReport(o);
            // A run that lost sheets could look fast, so the count must match the batch.
            if (done.sheets != state.range(0)) state.SkipWithError("sheets missing");
        } catch (const report::ReportError& e) {
            state.SkipWithError(e.message.toStdString().c_str());
        }
    }
    state.counters["sheets"] = static_cast<double>(state.range(0));
}

// The class list of the batch: every student but the last hundred, in 40 classes.
void writeRoster(const QString& dir, int sheets) {
    QStringList lines{QStringLiteral("Öğrenci No;Adı Soyadı;Sınıf")};
    // Student 1 goes to 10-B and student 7 to 12-H; grade and letter both follow n, so the pair
    // repeats every 20 students.
    for (int n = 1; n <= sheets - 100; ++n)
        lines << QStringLiteral("%1;ÖĞRENCİ %2;%3-%4")
                     .arg(2024000000 + n)
                     .arg(n)
                     .arg(9 + n % 4)
                     .arg(QChar(u'A' + n % 10));
    writeTextLines(dir + QStringLiteral("/liste.csv"), lines);
}

// Runs the program; its wall time in seconds and its peak resident memory in megabytes.
std::pair<double, double> runProgram(const std::vector<std::string>& args) {
    // The pointers lead into the strings of `args`, which must stay unchanged until the spawn; the
    // null ends the list.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is thrown away; standard error stays the benchmark's own.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return {-1, 0};
    int status = 0;
    rusage usage{};
    // wait4 gives this child's usage, where RUSAGE_CHILDREN would give the largest peak among the
    // children waited for so far.
    wait4(pid, &status, 0, &usage);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    posix_spawn_file_actions_destroy(&actions);
    // A signal or a non-zero exit status gives -1 seconds, the failure mark the caller tests for.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, 0};
    // Linux counts ru_maxrss in kilobytes: 524288 becomes 512 megabytes.
    return {took.count(), static_cast<double>(usage.ru_maxrss) / 1024.0};
}

void reportAllOptions(benchmark::State& state) {
    const int sheets = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    writeBatch(dir.path(), sheets);
    writeRoster(dir.path(), sheets);
    const auto at = [&](const char* name) {
        return QFile::encodeName(dir.filePath(QString::fromUtf8(name))).toStdString();
    };
    // The three tests split the 120 questions at the same places as the form's answer windows, 40
    // each.
    const std::vector<std::string> args{VARNEL_REPORT,
                                        "--form",
                                        at("sinav.fmt"),
                                        "--data",
                                        at("sinav.dat"),
                                        "--key",
                                        at("anahtar.dat"),
                                        "--roster",
                                        at("liste.csv"),
                                        "--net",
                                        "4",
                                        "--tests",
                                        "Türkçe:1-40,Matematik:41-80,Fen:81-120",
                                        "--by-class",
                                        "--out",
                                        at("rapor.html"),
                                        "--csv",
                                        at("puanlar.csv"),
                                        "--items-csv",
                                        at("sorular.csv"),
                                        "--xlsx",
                                        at("rapor.xlsx")};
    double peak = 0;
    for (auto _ : state) {
        const auto [seconds, megabytes] = runProgram(args);
        // SkipWithError does not leave a range-based loop by itself; the break keeps the -1 from
        // being recorded as a time.
        if (seconds < 0) {
            state.SkipWithError("varnel-report failed");
            break;
        }
        state.SetIterationTime(seconds);
        // The counter reports the largest peak of the iterations, not their average.
        peak = std::max(peak, megabytes);
    }
    state.counters["peak_mb"] = peak;
    state.counters["sheets"] = sheets;
}

}  // namespace

BENCHMARK(report120)->Arg(100000)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
// The work runs in a child process, which the library's default processor clock does not count, so
// the loop hands over the wall time itself.
BENCHMARK(reportAllOptions)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
