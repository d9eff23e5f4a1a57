// Stations as the exam centre runs them: several varnel-batch programs on the simulated USB
// reader, each with its own folder, role and "merkez.ini", sending into one exam of a real
// PostgreSQL server that is stopped and started again, while a station is killed. After each
// case every sheet that reached a station's tray 1 is at the center exactly once, and the
// center's export equals the stations' own data files taken together.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <map>
#include <memory>

#include "tests/support/center_fixture.h"
#include "text/textfile.h"

namespace varnel::center {
namespace {

using testing::centerCli;
using testing::CenterFixture;
using namespace std::chrono_literals;

const QString kBatch = QStringLiteral(VARNEL_BINARY_DIR "/batch/varnel-batch");
const QString kDeck = QStringLiteral(VARNEL_BINARY_DIR "/sim/varnel-deck");
const QString kOmrApi = QStringLiteral(VARNEL_BINARY_DIR "/sim/omrapi/libOMRAPI.so");

// A six-digit key window and ten answers of five choices.
const QStringList kForm = {QStringLiteral("20=48=5=D==="),
                           QStringLiteral("01=06=01=10=x=Y=0123456789=E1=No="),
                           QStringLiteral("08=17=01=05=x=Y=ABCDE=Y1=Cevap=")};

// "sekonic.ini" of the simulated USB reader: one output tray, no questions of its own.
const QStringList kSettings = {QStringLiteral(" 2 "),
                               QStringLiteral(" 0 "),
                               QStringLiteral(" 0 "),
                               QStringLiteral(" 0 "),
                               QStringLiteral(" 0 "),
                               QStringLiteral("dat"),
                               QStringLiteral("00"),
                               QStringLiteral(" 0 "),
                               QString(),
                               QStringLiteral(" 0 "),
                               QStringLiteral(" 1000 "),
                               QStringLiteral(" 0 "),
                               QStringLiteral(" 0 "),
                               QString(),
                               QStringLiteral(" 0 "),
                               QStringLiteral(" 0 "),
                               QStringLiteral(" 0 "),
                               QStringLiteral(" 0 "),
                               QStringLiteral(" 0 "),
                               QStringLiteral("02"),
                               QStringLiteral(" 0 "),
                               QStringLiteral(" 1 "),
                               QStringLiteral("28"),
                               QStringLiteral(" 0 "),
                               QString()};

// One station: its folder, and the runs of varnel-batch in it.
class StationFolder {
  public:
    StationFolder(const QString& conninfo, const QString& name) : name_(name) {
        EXPECT_TRUE(QFile::copy(kOmrApi, path(QStringLiteral("libOMRAPI.so"))));
        EXPECT_TRUE(writeTextLines(path(QStringLiteral("sinav.fmt")), kForm));
        EXPECT_TRUE(writeTextLines(path(QStringLiteral("sekonic.ini")), kSettings));
        if (conninfo.isEmpty()) return;  // a station without a center
        QFile ini(path(QStringLiteral("merkez.ini")));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write((QStringLiteral("conninfo=") + conninfo + QStringLiteral("\nstation=") + name +
                   QStringLiteral("\nexam=sinav\n"))
                      .toUtf8());
    }

    QString path(const QString& file) const { return dir_.filePath(file); }
    const QString& name() const { return name_; }

    // Lays a deck of the keys given (each sheet's answers follow from its key).
    void deck(const std::vector<int>& keys) {
        QStringList lines;
        for (int key : keys) {
            QString answers = QStringLiteral("%1|").arg(key, 6, 10, QChar(u'0'));
            for (int q = 0; q < 10; ++q) answers += QChar(u'A' + (key + q * 3) % 5);
            lines << answers;
        }
        ASSERT_TRUE(writeTextLines(path(QStringLiteral("cevaplar.txt")), lines));
        QProcess p;
        p.start(kDeck, {path(QStringLiteral("sinav.fmt")), path(QStringLiteral("cevaplar.txt")),
                        path(QStringLiteral("sim-deck.txt"))});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    // Starts a batch; `answers` go to its questions in order.
    void start(const QStringList& answers = {}) {
        ASSERT_TRUE(writeTextLines(path(QStringLiteral("answers.txt")), answers));
        QFile::remove(path(QStringLiteral("sim-omrapi.log")));
        process_ = std::make_unique<QProcess>();
        // To a file: a pipe nobody reads until the end would stop the batch when it fills.
        process_->setStandardOutputFile(path(QStringLiteral("transcript.txt")));
        process_->setStandardErrorFile(QProcess::nullDevice());
        process_->start(kBatch, {QStringLiteral("--dir"), dir_.path(), QStringLiteral("--form"),
                                 QStringLiteral("sinav"), QStringLiteral("--data"),
                                 path(QStringLiteral("sonuc.dat")), QStringLiteral("--answers"),
                                 path(QStringLiteral("answers.txt"))});
        ASSERT_TRUE(process_->waitForStarted());
    }
    // Waits for the run's end; its exit status, -1 when killed. Counts its tray-1 sheets.
    int finish() {
        EXPECT_TRUE(process_->waitForFinished(120000));
        transcript_ = transcriptSoFar();
        const int status =
            process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
        accepted_ += ejected(1);
        return status;
    }
    void kill() { ::kill(static_cast<pid_t>(process_->processId()), SIGKILL); }

    // Sheets the reader has put into `tray` in this run.
    int ejected(int tray) const {
        const QString mark = QStringLiteral("OMR_EjectSheet %1 ").arg(tray);
        int n = 0;
        for (const QString& line :
             readTextLines(path(QStringLiteral("sim-omrapi.log"))).value_or(QStringList()))
            if (line.startsWith(mark)) ++n;
        return n;
    }
    const QString& transcript() const { return transcript_; }
    void write(const char* file, const QByteArray& bytes) const {
        QFile f(path(QString::fromLatin1(file)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // What the running batch has written of its transcript yet.
    QString transcriptSoFar() const {
        QFile out(path(QStringLiteral("transcript.txt")));
        return out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()) : QString();
    }
    int accepted() const { return accepted_; }
    QByteArray data() const {
        QFile f(path(QStringLiteral("sonuc.dat")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

  private:
    QTemporaryDir dir_;
    QString name_;
    std::unique_ptr<QProcess> process_;
    QString transcript_;
    int accepted_ = 0;
};

std::vector<int> keys(int first, int count) {
    std::vector<int> k;
    for (int i = 0; i < count; ++i) k.push_back(first + i);
    return k;
}

class Stations : public CenterFixture {
  protected:
    std::vector<std::unique_ptr<StationFolder>> stations;

    StationFolder& add(const char* name) {
        const QString r = role(name);
        addStation(r);
        stations.push_back(std::make_unique<StationFolder>(as(r), r));
        return *stations.back();
    }

    // Every tray-1 sheet once at the center, and the center's export equal to the stations'
    // data files one after another, in the stations' name order.
    void expectCenterMatchesStations() {
        QByteArray all;
        for (const auto& s : stations) {
            SCOPED_TRACE(s->name().toStdString());
            const qint64 lines = s->data().count("\r\n");
            EXPECT_GE(lines, s->accepted());
            EXPECT_EQ(count("station = '" + s->name().toUtf8() + "'"), lines);
            all += s->data();
        }
        const auto twice = sql(admin(),
                               "SELECT count(*) FROM (SELECT station, batch_id, sira FROM "
                               "varnel_sheets GROUP BY 1, 2, 3 HAVING count(*) > 1) t");
        ASSERT_TRUE(twice);
        EXPECT_EQ(twice->text(0, 0), u"0");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("merkez.dat"));
        const testing::CliRun r =
            centerCli({QStringLiteral("export"), QStringLiteral("--exam"), QStringLiteral("sinav"),
                       QStringLiteral("--data"), file, QStringLiteral("--conninfo"), admin()});
        ASSERT_EQ(r.status, 0) << r.err.join(u'\n').toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), all);
    }
};

TEST_F(Stations, ThreeReadAtOnceAndTheSecondReaderOfAKeyIsAskedWhoReadIt) {
    StationFolder& a = add("a");
    StationFolder& b = add("b");
    StationFolder& c = add("c");
    a.deck(keys(100001, 150));
    b.deck(keys(200001, 150));
    c.deck(keys(300001, 150));
    for (StationFolder* s : {&a, &b, &c}) s->start();
    for (StationFolder* s : {&a, &b, &c}) {
        EXPECT_EQ(s->finish(), 0) << s->transcript().toStdString();
        EXPECT_EQ(s->accepted(), 150);
        EXPECT_TRUE(s->transcript().contains(u"center Bütün kağıtlar merkeze gönderildi."))
            << s->transcript().toStdString();
    }
    expectCenterMatchesStations();

    // Station b reads a sheet station a has read: asked, with a's name; No puts it aside.
    b.deck({100007, 200151});
    b.start({QStringLiteral("Yes"), QStringLiteral("No")});
    EXPECT_EQ(b.finish(), 0);
    EXPECT_TRUE(b.transcript().contains(
        QStringLiteral(
            "message YesNo Önceden okutulmuştu  -->  100007 ! Kaydedilsin mi?\\r(istasyon: ") +
        a.name() + u')'))
        << b.transcript().toStdString();
    EXPECT_EQ(b.ejected(2), 1);
    EXPECT_EQ(b.accepted(), 151);
    expectCenterMatchesStations();
}

TEST_F(Stations, AStoppedServerAndAKilledStationOnlyDelaySheets) {
    StationFolder& a = add("a");
    StationFolder& b = add("b");
    // Long enough that both still read while the server is down and after it is back.
    a.deck(keys(100001, 8000));
    b.deck(keys(200001, 8000));
    a.start();
    b.start();
    // The server goes down once the first sheets have arrived, and comes back.
    for (int i = 0; i < 2000 && count("true") < 20; ++i) QThread::msleep(5);
    ASSERT_TRUE(server.stop(true));
    // Down until station a has seen it (on a loaded machine 400 ms may pass unnoticed).
    QThread::msleep(400);
    for (int i = 0; i < 200 && !a.transcriptSoFar().contains(u"(merkeze ulaşılamıyor)"); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    // Station b is killed in the middle of its batch.
    for (int i = 0; i < 4000 && b.ejected(1) < 700; ++i) QThread::msleep(2);
    b.kill();
    EXPECT_EQ(b.finish(), -1);
    EXPECT_EQ(a.finish(), 0) << a.transcript().toStdString();
    // The stop came in the middle: sheets waited, and were checked without the center.
    EXPECT_TRUE(a.transcript().contains(u"(merkeze ulaşılamıyor)"));
    EXPECT_TRUE(a.transcript().contains(u"merkezsiz denetlenen: "));

    // Started again, b writes what it left to its data file and sends what still waits.
    b.deck(keys(208001, 5));
    b.start({QStringLiteral("Yes")});
    EXPECT_EQ(b.finish(), 0) << b.transcript().toStdString();
    // A run that found the center down at its exit would send at its next start.
    a.deck({109999});
    a.start({QStringLiteral("Yes")});
    EXPECT_EQ(a.finish(), 0);
    EXPECT_TRUE(a.transcript().contains(u"center Bütün kağıtlar merkeze gönderildi."));
    EXPECT_EQ(a.accepted(), 8001);
    EXPECT_GE(b.accepted(), 705);
    EXPECT_LT(b.accepted(), 8005);  // the kill came before the end of the first batch
    expectCenterMatchesStations();
}

// A center that cannot be reached only delays the sheets; a "merkez.ini" that cannot be used
// is named at start and the program reads without a center, as without the file.
TEST_F(Stations, AnUnreachableCenterOrABadFileLeaveTheStationReading) {
    StationFolder down(QStringLiteral("host=/nonexistent-varnel dbname=sinav user=a"),
                       QStringLiteral("a"));
    down.deck(keys(100001, 5));
    down.start();
    EXPECT_EQ(down.finish(), 0);
    EXPECT_EQ(down.accepted(), 5);
    EXPECT_EQ(down.data().count("\r\n"), 5);
    EXPECT_TRUE(down.transcript().contains(
        u"center Merkeze ulaşılamadı: 5 kağıt bir sonraki açılışta gönderilecek."))
        << down.transcript().toStdString();
    EXPECT_TRUE(down.transcript().contains(u"merkezsiz denetlenen: 5"));
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open(QFile::encodeName(down.path(QStringLiteral("okuma.mdb"))).constData(), &db),
        SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM \"Giden\"", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 5);
    sqlite3_finalize(s);
    sqlite3_close(db);

    StationFolder bad(as(role("a")) + QStringLiteral(" password=gizli"), QStringLiteral("a"));
    bad.deck(keys(100001, 3));
    bad.start();
    EXPECT_EQ(bad.finish(), 0);
    EXPECT_EQ(bad.data().count("\r\n"), 3);
    EXPECT_TRUE(bad.transcript().contains(u"message OK merkez.ini: "))
        << bad.transcript().toStdString();
    EXPECT_TRUE(bad.transcript().contains(u"PGPASSFILE"));
    EXPECT_FALSE(bad.transcript().contains(u"gizli"));
    EXPECT_FALSE(bad.transcript().contains(u"LabelMerkez"));
    EXPECT_FALSE(bad.transcript().contains(u"center "));
}

// A class list at the center, or "liste.csv" in the folder of a station without one: a number
// that is not on it is asked as a number read before is, and put aside or kept as the
// operator says. Without a list nothing of this asks.
TEST_F(Stations, ANumberNotOnTheListIsAskedWithOrWithoutACenter) {
    StationFolder& a = add("a");
    a.write("liste.csv", "numara;ad\n100001;Ayşe\n100002;Can\n");
    const testing::CliRun loaded =
        centerCli({QStringLiteral("roster"), QStringLiteral("--exam"), QStringLiteral("sinav"),
                   a.path(QStringLiteral("liste.csv")), QStringLiteral("--conninfo"), admin()});
    ASSERT_EQ(loaded.status, 0) << loaded.err.join(u'\n').toStdString();
    a.deck({100001, 100009, 100002});
    a.start({QStringLiteral("No")});
    EXPECT_EQ(a.finish(), 0) << a.transcript().toStdString();
    EXPECT_TRUE(
        a.transcript().contains(u"message YesNo Listede yok  -->  100009 ! Kaydedilsin mi?"))
        << a.transcript().toStdString();
    EXPECT_EQ(a.ejected(2), 1);
    EXPECT_EQ(a.accepted(), 2);

    StationFolder alone(QString(), QStringLiteral("x"));
    alone.write("liste.csv", "Numara\r\n100001\r\n");
    alone.deck({100001, 100005});
    // Kept: the operator corrects the number, and the sheet is stored.
    alone.start({QStringLiteral("Yes"), QStringLiteral("text:100005")});
    EXPECT_EQ(alone.finish(), 0) << alone.transcript().toStdString();
    EXPECT_TRUE(alone.transcript().contains(u"Listede yok  -->  100005 ! Kaydedilsin mi?"));
    EXPECT_EQ(alone.accepted(), 2);
    EXPECT_EQ(alone.data().count("\r\n"), 2);

    QFile::remove(alone.path(QStringLiteral("liste.csv")));
    alone.deck({100006});
    alone.start({QStringLiteral("Yes")});  // the data file is appended to
    EXPECT_EQ(alone.finish(), 0);
    EXPECT_FALSE(alone.transcript().contains(u"Listede yok"));
    EXPECT_EQ(alone.accepted(), 3);
}

// A key stored while the center could not be asked, which another station had read: once the
// center answers again, the station tells its operator, once.
TEST_F(Stations, AKeyStoredWithoutTheCenterIsToldOfOnceTheCenterAnswers) {
    StationFolder& a = add("a");
    StationFolder& b = add("b");
    a.deck({100007});
    a.start();
    ASSERT_EQ(a.finish(), 0);
    ASSERT_TRUE(server.stop(true));
    b.deck({100007});
    b.start();
    EXPECT_EQ(b.finish(), 0);
    EXPECT_TRUE(b.transcript().contains(u"merkezsiz denetlenen: 1"))
        << b.transcript().toStdString();
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    b.deck({200001});
    b.start({QStringLiteral("Yes")});
    EXPECT_EQ(b.finish(), 0);
    const QString told =
        QStringLiteral(
            "message OK Merkeze ulaşılamazken kaydedilen 1 kağıt başka bir istasyonda "
            "da okutulmuştu:\\r100007 (istasyon: ") +
        a.name() + u')';
    EXPECT_EQ(b.transcript().count(told), 1) << b.transcript().toStdString();
    const testing::CliRun status =
        centerCli({QStringLiteral("status"), QStringLiteral("--exam"), QStringLiteral("sinav"),
                   QStringLiteral("--conninfo"), admin()});
    EXPECT_EQ(status.status, 3);
    expectCenterMatchesStations();
}

}  // namespace
}  // namespace varnel::center
