// An exam hall at one center: 100 stations, each a process of its own running one USB batch
// of 2,000 sheets (a ten-digit key and 20 answers, simulated OMRAPI) against one local
// PostgreSQL server with max_connections = 100, first without the center and then with it,
// in the same run. Once with a reader that takes 240 ms a sheet ("paced"), once at the
// simulated reader's full speed ("full").
//
// Reported: "ratio", the median over the stations of the per-sheet time with the center over
// the time without it (a sheet's time is the batch's, from its first sheet to the end of its
// last, over its sheets); "sheets_per_second" at the center (its rows over the span of their
// times); "exactly_once" (1 when the center holds every sheet of every station's data file
// once, and no station's outbox holds any); "left_in_outbox" (sheets a station had not sent
// when it ended, to go at its next start), "unchecked" (sheets stored without the center's
// answer to the key question) and "refused".
//
// VARNEL_HALL_STATIONS and VARNEL_HALL_SHEETS change the hall's size for a quick look.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <memory>

#include "batch/batch_start.h"
#include "batch/program.h"
#include "batch/program_state.h"
#include "batch/scripted_operator.h"
#include "center/center_cli.h"
#include "formdef/form_reader.h"
#include "sekonic_usb/omrapi_library.h"
#include "settings/settings_file.h"
#include "sim/deck_generator.h"
#include "tests/support/pg_server.h"
#include "text/textfile.h"

extern char** environ;

using namespace varnel;

namespace {

using Clock = std::chrono::steady_clock;

int setting(const char* name, int fallback) {
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? v : fallback;
}
const int kStations = setting("VARNEL_HALL_STATIONS", 100);
const int kSheets = setting("VARNEL_HALL_SHEETS", 2000);

QStringList hallForm() {
    QStringList lines = {QStringLiteral("30=48=5=D===")};
    lines.append(QStringLiteral("01=10=01=10=x=Y=0123456789=E1=Numara="));
    for (int i = 0; i < 20; ++i)
        lines.append(QStringLiteral("%1=%1=01=05=x=Y=ABCDE=Y1=S%2=")
                         .arg(12 + i, 2, 10, QChar(u'0'))
                         .arg(i + 1));
    return lines;
}

// One station's batch, in the folder its parent laid out: the deck is made first, then the
// batch runs as varnel-batch runs it. Its times go to "timing.txt".
int runStation(const QString& dir, qint64 firstKey, int sheets, int paceMs) {
    const QStringList form = hallForm();
    std::vector<sim::SheetAnswers> all;
    for (int s = 0; s < sheets; ++s) {
        sim::SheetAnswers a;
        a.answers.append(QStringLiteral("%1").arg(firstKey + s, 10, 10, QChar(u'0')));
        for (int i = 0; i < 20; ++i) a.answers.append(QString(QChar(u'A' + (s + i) % 5)));
        all.push_back(a);
    }
    QFile deck(dir + QStringLiteral("/sim-deck.txt"));
    if (!deck.open(QIODevice::WriteOnly)) return 2;
    deck.write(sim::writeDeck(sim::generateDeck(parseFormDefinition(form), all).deck).toUtf8());
    deck.close();
    ScriptedOperator op;
    op.setOpenFileAnswer(dir + QStringLiteral("/cevap.dat"));
    Clock::time_point firstTurn{}, lastTurn{};
    const auto began = Clock::now();
    {
        ProgramState state(op);
        op.setTicks(&state.ticks);
        state.events.turnStarted = [&] {
            op.turnStarted();
            // The reader's own time for the sheet it is about to hand over.
            if (paceMs > 0) QThread::msleep(static_cast<unsigned long>(paceMs));
            lastTurn = Clock::now();
            if (firstTurn == Clock::time_point{}) firstTurn = lastTurn;
        };
        programStart(state, dir);
        startOrContinueBatch(state, QStringLiteral("sinav"));
        programExit(state, QStringLiteral("sinav"));
    }
    const std::chrono::duration<double> whole = Clock::now() - began;
    const std::chrono::duration<double> perSheet = (lastTurn - firstTurn) / sheets;
    QFile out(dir + QStringLiteral("/timing.txt"));
    if (!out.open(QIODevice::WriteOnly)) return 2;
    out.write(QByteArray::number(perSheet.count(), 'g', 9) + ' ' +
              QByteArray::number(whole.count(), 'g', 9) + '\n');
    return 0;
}

struct Hall {
    std::unique_ptr<testing::PgServer> server;
    QString database;
};

qint64 scalar(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    qint64 v = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        v = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return v;
}

struct Phase {
    std::vector<double> perSheet;  // seconds, a station each
    qint64 dataLines = 0;
    qint64 leftInOutbox = 0;
    std::vector<qint64> linesOf;  // a station each
    bool allRan = true;
};

// Every station at once, in folders of their own; the center's when `merkez` is set.
Phase runHall(Hall& hall, int paceMs, bool withCenter, const QString& self, qint64 round) {
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    std::vector<pid_t> pids;
    const QStringList form = hallForm();
    Settings settings;
    settings.connection = Connection::Usb;
    for (int k = 0; k < kStations; ++k) {
        auto dir = std::make_unique<QTemporaryDir>();
        QFile::copy(QStringLiteral(VARNEL_SIM_OMRAPI), dir->filePath(omrApiFileName()));
        writeTextLines(dir->filePath(QStringLiteral("sinav.fmt")), form);
        writeSettingsFile(dir->path(), settings);
        if (withCenter) {
            const QString role = hall.database + QStringLiteral("_s") + QString::number(k);
            QFile ini(dir->filePath(QStringLiteral("merkez.ini")));
            ini.open(QIODevice::WriteOnly);
            ini.write((QStringLiteral("conninfo=") + hall.server->conninfo(role, hall.database) +
                       QStringLiteral("\nstation=") + role + u'\n')
                          .toUtf8());
        }
        const QByteArray exe = self.toLocal8Bit(), folder = dir->path().toLocal8Bit();
        const QByteArray key = QByteArray::number(round * 10000000000LL / 10 + k * 100000LL);
        const QByteArray sheets = QByteArray::number(kSheets), pace = QByteArray::number(paceMs);
        char flag[] = "--station";
        char* argv[] = {const_cast<char*>(exe.constData()),
                        flag,
                        const_cast<char*>(folder.constData()),
                        const_cast<char*>(key.constData()),
                        const_cast<char*>(sheets.constData()),
                        const_cast<char*>(pace.constData()),
                        nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) == 0) pids.push_back(pid);
        dirs.push_back(std::move(dir));
    }
    Phase phase;
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) phase.allRan = false;
    }
    phase.allRan = phase.allRan && static_cast<int>(pids.size()) == kStations;
    for (const auto& dir : dirs) {
        QFile t(dir->filePath(QStringLiteral("timing.txt")));
        if (t.open(QIODevice::ReadOnly))
            phase.perSheet.push_back(t.readAll().split(' ')[0].toDouble());
        QFile data(dir->filePath(QStringLiteral("cevap.dat")));
        const qint64 lines = data.open(QIODevice::ReadOnly) ? data.readAll().count("\r\n") : 0;
        phase.linesOf.push_back(lines);
        phase.dataLines += lines;
        sqlite3* db = nullptr;
        if (withCenter &&
            sqlite3_open(QFile::encodeName(dir->filePath(QStringLiteral("okuma.mdb"))).constData(),
                         &db) == SQLITE_OK)
            phase.leftInOutbox += std::max<qint64>(0, scalar(db, "SELECT count(*) FROM \"Giden\""));
        sqlite3_close(db);
    }
    return phase;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QString self;

void CenterHall(benchmark::State& state) {
    const int paceMs = static_cast<int>(state.range(0));
    Hall hall;
    hall.server = std::make_unique<testing::PgServer>(100);
    hall.database = hall.server->createDatabase();
    if (!hall.server->ok()) {
        state.SkipWithError(hall.server->error().toStdString().c_str());
        return;
    }
    const QString admin = hall.server->adminConninfo(hall.database);
    const auto quiet = [](const QString&) {};
    center::runCenterCli({QStringLiteral("init"), QStringLiteral("--conninfo"), admin}, quiet,
                         quiet);
    for (int k = 0; k < kStations; ++k)
        center::runCenterCli(
            {QStringLiteral("init"), QStringLiteral("--station"),
             hall.database + QStringLiteral("_s") + QString::number(k), QStringLiteral("--exam"),
             QStringLiteral("sinav"), QStringLiteral("--conninfo"), admin},
            quiet, quiet);
    const auto query = [&](const QByteArray& sql) {
        center::PgConnection db;
        db.connect(admin, center::Clock::now() + std::chrono::seconds(30));
        const auto r = db.exec(sql, {}, center::Clock::now() + std::chrono::minutes(5));
        return r && r->ok() ? r->text(0, 0) : QString();
    };
    // The simulated reader at full speed reads far faster than a real one's allowance.
    query("UPDATE varnel_limits SET key_burst = 1000000000, key_rate = 1000000000");

    qint64 round = 0;
    Phase without, with;
    for (auto _ : state) {
        ++round;
        without = runHall(hall, paceMs, false, self, round);
        with = runHall(hall, paceMs, true, self, round);
    }
    std::vector<double> ratios;
    for (std::size_t k = 0; k < with.perSheet.size() && k < without.perSheet.size(); ++k)
        if (without.perSheet[k] > 0) ratios.push_back(with.perSheet[k] / without.perSheet[k]);
    const qint64 atCenter = query("SELECT count(*) FROM varnel_sheets").toLongLong();
    const qint64 distinctKeys = query("SELECT count(DISTINCT key) FROM varnel_sheets").toLongLong();
    const double span =
        query("SELECT extract(epoch FROM max(read_at) - min(read_at)) FROM varnel_sheets")
            .toDouble();
    const qint64 expected = static_cast<qint64>(kStations) * kSheets;
    const bool exactlyOnce = with.allRan && with.dataLines == expected && atCenter == expected &&
                             distinctKeys == expected && with.leftInOutbox == 0;
    state.counters["ratio"] = median(ratios);
    state.counters["ms_per_sheet_without"] = median(without.perSheet) * 1000;
    state.counters["ms_per_sheet_with"] = median(with.perSheet) * 1000;
    state.counters["sheets_per_second"] = span > 0 ? static_cast<double>(atCenter) / span : 0;
    state.counters["exactly_once"] = exactlyOnce ? 1 : 0;
    state.counters["at_center"] = static_cast<double>(atCenter);
    state.counters["left_in_outbox"] = static_cast<double>(with.leftInOutbox);
    state.counters["unchecked"] =
        query("SELECT count(*) FROM varnel_sheets WHERE unchecked").toDouble();
    state.counters["stations"] = kStations;
}
BENCHMARK(CenterHall)
    ->ArgName("pace_ms")
    ->Arg(240)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // A station of the hall: the same program, started by the benchmark.
    if (argc == 6 && qstrcmp(argv[1], "--station") == 0) {
        QCoreApplication app(argc, argv);
        return runStation(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong(),
                          QByteArray(argv[4]).toInt(), QByteArray(argv[5]).toInt());
    }
    QCoreApplication app(argc, argv);
    self = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
