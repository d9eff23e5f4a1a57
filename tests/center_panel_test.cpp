// The coordinator's page in a real browser: varnel-center serve on a center of three stations
// and a class list, loaded by headless Chromium (Debian's), whose page after its scripts ran
// must show the right counts, the missing students and a key read twice; and the page beyond
// this machine, reached from a network namespace of the test's own, refuses every request
// without the token. With VARNEL_PANEL_SHOTS=FOLDER it also leaves screenshots of the page at
// 1280 and 800 pixels wide there.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "center/station.h"
#include "tests/support/center_fixture.h"
#include "tests/support/tool_run.h"

namespace varnel::center {
namespace {

using testing::centerCli;
using testing::CenterFixture;
using testing::OutboxFile;
using namespace std::chrono_literals;

const QString kCenterProgram = QStringLiteral(VARNEL_BINARY_DIR "/center/varnel-center");
const QString kChromium = QStringLiteral("/usr/bin/chromium");

// One running `varnel-center serve`; its address once it listens.
class Served {
  public:
    Served(const QStringList& args, const QProcessEnvironment& env = {},
           const QStringList& prefix = {}) {
        process_.setProcessEnvironment(env.isEmpty() ? QProcessEnvironment::systemEnvironment()
                                                     : env);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        QStringList all = prefix;
        all << kCenterProgram << QStringLiteral("serve") << args;
        process_.start(all.takeFirst(), all);
        const QRegularExpression page(QStringLiteral("Sayfa: (http://\\S+/)"));
        for (int i = 0; i < 300 && url_.isEmpty(); ++i) {
            process_.waitForReadyRead(100);
            said_ += QString::fromUtf8(process_.readAllStandardOutput());
            if (const auto m = page.match(said_); m.hasMatch()) url_ = m.captured(1);
            if (process_.state() == QProcess::NotRunning) break;
        }
    }
    ~Served() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished();
    }
    QString url() const { return url_; }
    QString why() { return said_ + QString::fromUtf8(process_.readAllStandardError()); }

  private:
    QProcess process_;
    QString url_, said_;
};

// Chromium as the tests run it: a fresh profile, nothing fetched but the page.
QStringList chromiumArgs(const QString& profile) {
    QStringList args = {QStringLiteral("--headless"),
                        QStringLiteral("--disable-gpu"),
                        QStringLiteral("--disable-quic"),
                        QStringLiteral("--no-first-run"),
                        QStringLiteral("--disable-background-networking"),
                        QStringLiteral("--disable-component-update"),
                        QStringLiteral("--disable-sync"),
                        QStringLiteral("--user-data-dir=") + profile};
    if (::geteuid() == 0) args << QStringLiteral("--no-sandbox");
    return args;
}

class CenterPanel : public CenterFixture {
  protected:
    // A station in the middle of a batch that has sent `rows`.
    void send(const QString& station, const std::vector<OutboxRow>& rows) {
        OutboxFile box;
        box.add(rows);
        SenderOptions o;
        o.conninfo = as(station);
        o.databasePath = box.path();
        Station s({o.conninfo, station, QStringLiteral("sinav")}, o);
        s.newBatch(QStringLiteral("form"), true);
        ASSERT_TRUE(s.drain(20s)) << s.status().error.toStdString();
    }

    // Three stations, a list of five students in two rooms; one student read twice, one
    // number not on the list, two students not read.
    void fillCenter() {
        const QString a = role("a"), b = role("b"), c = role("c");
        for (const QString& s : {a, b, c}) addStation(s);
        QFile list(dir.filePath(QStringLiteral("liste.csv")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(
            "Numara;Ad Soyad;Sınıf;Salon\n"
            "1001;Ayşe Yılmaz;9-A;Salon 1\n1002;Mehmet Demir;9-A;Salon 1\n"
            "1003;Zeynep Kaya;9-B;Salon 1\n1004;Can Öztürk;10-A;Salon 2\n"
            "1005;<img src=x onerror=alert(1)>Elif Şahin;10-A;Salon 2\n");
        list.close();
        ASSERT_EQ(
            centerCli({QStringLiteral("roster"), QStringLiteral("--exam"), QStringLiteral("sinav"),
                       list.fileName(), QStringLiteral("--conninfo"), admin()})
                .status,
            0);
        send(a, {OutboxFile::row(a, QStringLiteral("p"), 1, QStringLiteral("1001")),
                 OutboxFile::row(a, QStringLiteral("p"), 2, QStringLiteral("1002"))});
        send(b, {OutboxFile::row(b, QStringLiteral("p"), 1, QStringLiteral("1004")),
                 OutboxFile::row(b, QStringLiteral("p"), 2, QStringLiteral("9999"))});
        send(c, {OutboxFile::row(c, QStringLiteral("p"), 1, QStringLiteral("1002"))});
        // Station c has not been heard of for two minutes.
        ASSERT_TRUE(sql(admin(),
                        "UPDATE varnel_station_status SET last_contact = now() - interval '2 min'"
                        " WHERE station = $1",
                        {PgParam::text(c)}));
        const QString v = role("v");
        ASSERT_EQ(centerCli({QStringLiteral("init"), QStringLiteral("--viewer"), v,
                             QStringLiteral("--conninfo"), admin()})
                      .status,
                  0);
        viewer = as(v);
    }

    QTemporaryDir dir;
    QString viewer;
};

TEST_F(CenterPanel, ChromiumShowsTheCountsTheMissingStudentsAndAKeyReadTwice) {
    ASSERT_TRUE(QFile::exists(kChromium)) << "chromium is missing (bash tools/install-deps)";
    fillCenter();
    Served served({QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                   QStringLiteral("--exam"), QStringLiteral("sinav"), QStringLiteral("--conninfo"),
                   viewer});
    ASSERT_FALSE(served.url().isEmpty()) << served.why().toStdString();

    QTemporaryDir profile;
    QStringList args = chromiumArgs(profile.path());
    // Virtual time runs the page's scripts and waits for their requests to the center.
    args << QStringLiteral("--virtual-time-budget=5000") << QStringLiteral("--dump-dom")
         << served.url();
    const testing::ToolRun run = testing::runTool(kChromium, args, {}, 120000);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QString dom = run.out;
    // The page's text, cell by cell: "|" between the cells of a row.
    dom.replace(QRegularExpression(QStringLiteral("</t[dh]>\\s*<t[dh][^>]*>")),
                QStringLiteral("|"));
    const auto has = [&](const QString& text) {
        EXPECT_TRUE(dom.contains(text)) << text.toStdString() << "\n" << run.out.toStdString();
    };
    has(QStringLiteral("<span id=\"sinav\">sinav</span>"));
    has(QStringLiteral("<span class=\"sayi\">5</span><span class=\"ad\">Merkezdeki kağıt"));
    has(QStringLiteral("<span class=\"sayi\">5</span><span class=\"ad\">Beklenen"));
    has(QStringLiteral("<span class=\"sayi\">3</span><span class=\"ad\">Okunan"));
    has(QStringLiteral("<span class=\"sayi\">2</span><span class=\"ad\">Eksik"));
    has(QStringLiteral("<span class=\"sayi\">1</span><span class=\"ad\">Listede olmayan"));
    has(role("a") + QStringLiteral("|2|okuyor|0.4|"));  // sheets, state, a minute's
    has(role("b") + QStringLiteral("|2|okuyor|0.4|"));
    has(role("c") + QStringLiteral("|1|ulaşılamıyor|0.2|"));
    has(QStringLiteral("Salon 1|9-A|2|2|0|1"));  // expected, read, missing, read twice
    has(QStringLiteral("Salon 1|9-B|1|0|1|0"));
    has(QStringLiteral("Salon 2|10-A|2|1|1|0"));
    has(QStringLiteral("Salon 1|9-B|1003|Zeynep Kaya"));  // the missing, by name
    // A name that holds markup is shown as text.
    has(QStringLiteral("Salon 2|10-A|1005|&lt;img src=x onerror=alert(1)&gt;Elif Şahin"));
    has(QStringLiteral("9999|") + role("b"));         // not on the list
    has(QStringLiteral("1002|") + role("a") + u' ');  // read twice, by a and by c
    has(QStringLiteral(", ") + role("c") + u' ');
    EXPECT_FALSE(dom.contains(u"<img"));

    if (const QString shots = qEnvironmentVariable("VARNEL_PANEL_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        for (const int width : {1280, 800}) {
            QStringList shot = chromiumArgs(profile.path());
            shot << QStringLiteral("--virtual-time-budget=5000")
                 << QStringLiteral("--hide-scrollbars")
                 << QStringLiteral("--window-size=%1,1400").arg(width)
                 << QStringLiteral("--screenshot=%1/panel-%2.png").arg(shots).arg(width)
                 << served.url();
            EXPECT_EQ(testing::runTool(kChromium, shot, {}, 120000).exitCode, 0);
        }
    }
}

// Runs a command as root; false when it failed.
bool ip(const QStringList& args) {
    return testing::runTool(QStringLiteral("ip"), args).exitCode == 0;
}

// Two network namespaces of the test's own joined by a veth pair with addresses of its own:
// the page listens in one, requests come from the other. Nothing reaches the machine's
// network.
class Namespaces {
  public:
    Namespaces() {
        const QString id = QString::number(::getpid());
        server_ = QStringLiteral("varnel-p") + id;
        client_ = QStringLiteral("varnel-c") + id;
        const QString subnet = QStringLiteral("198.18.%1.").arg(::getpid() % 250 + 1);
        serverAddress_ = subnet + u'1';
        clientAddress_ = subnet + u'2';
        ok_ = ip({QStringLiteral("netns"), QStringLiteral("add"), server_}) &&
              ip({QStringLiteral("netns"), QStringLiteral("add"), client_}) &&
              ip({QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("vp") + id,
                  QStringLiteral("netns"), server_, QStringLiteral("type"), QStringLiteral("veth"),
                  QStringLiteral("peer"), QStringLiteral("name"), QStringLiteral("vc") + id,
                  QStringLiteral("netns"), client_}) &&
              ip({QStringLiteral("-n"), server_, QStringLiteral("addr"), QStringLiteral("add"),
                  serverAddress_ + QStringLiteral("/30"), QStringLiteral("dev"),
                  QStringLiteral("vp") + id}) &&
              ip({QStringLiteral("-n"), client_, QStringLiteral("addr"), QStringLiteral("add"),
                  clientAddress_ + QStringLiteral("/30"), QStringLiteral("dev"),
                  QStringLiteral("vc") + id}) &&
              ip({QStringLiteral("-n"), server_, QStringLiteral("link"), QStringLiteral("set"),
                  QStringLiteral("vp") + id, QStringLiteral("up")}) &&
              ip({QStringLiteral("-n"), client_, QStringLiteral("link"), QStringLiteral("set"),
                  QStringLiteral("vc") + id, QStringLiteral("up")});
    }
    ~Namespaces() {
        ip({QStringLiteral("netns"), QStringLiteral("delete"), server_});
        ip({QStringLiteral("netns"), QStringLiteral("delete"), client_});
    }
    bool ok() const { return ok_; }
    QStringList inServer() const {
        return {QStringLiteral("ip"), QStringLiteral("netns"), QStringLiteral("exec"), server_};
    }
    QString serverAddress() const { return serverAddress_; }

    // One HTTP request from the client's namespace (bash's own /dev/tcp, no other program):
    // the response's head.
    QString get(const QString& target, const QString& cookie = {}) const {
        const QString request = QStringLiteral(
                                    "GET %1 HTTP/1.1\\r\\nHost: %2\\r\\n%3"
                                    "Connection: close\\r\\n\\r\\n")
                                    .arg(target, serverAddress_ + QStringLiteral(":18080"),
                                         cookie.isEmpty() ? QString()
                                                          : QStringLiteral("Cookie: ") + cookie +
                                                                QStringLiteral("\\r\\n"));
        // The head line by line, then as many bytes as it announces: the server may keep
        // the connection for another request.
        const QString script = QStringLiteral(
                                   "exec 3<>/dev/tcp/%1/18080 && printf '%2' >&3 || exit 1\n"
                                   "n=0\n"
                                   "while IFS= read -r -t 20 line <&3; do\n"
                                   "  printf '%s\\n' \"$line\"; line=${line%$'\\r'}\n"
                                   "  [ -z \"$line\" ] && break\n"
                                   "  case \"$line\" in Content-Length:*) n=${line#*: };; esac\n"
                                   "done\n"
                                   "[ \"$n\" -gt 0 ] && head -c \"$n\" <&3\n"
                                   "exit 0\n")
                                   .arg(serverAddress_, request);
        const testing::ToolRun r = testing::runTool(
            QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), client_,
                                   QStringLiteral("bash"), QStringLiteral("-c"), script});
        return r.out;
    }

  private:
    QString server_, client_, serverAddress_, clientAddress_;
    bool ok_ = false;
};

TEST_F(CenterPanel, BeyondThisMachineEveryRequestWithoutTheTokenIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    fillCenter();
    Namespaces ns;
    ASSERT_TRUE(ns.ok());
    // The token lives in the user's config folder, owner-only.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    QProcess made;
    made.setProcessEnvironment(env);
    made.start(kCenterProgram, {QStringLiteral("serve"), QStringLiteral("--new-token")});
    ASSERT_TRUE(made.waitForFinished(30000));
    const QString said = QString::fromUtf8(made.readAllStandardOutput());
    const auto token = QRegularExpression(QStringLiteral("token=([0-9a-f]{64})")).match(said);
    ASSERT_TRUE(token.hasMatch()) << said.toStdString();
    const QString file = dir.filePath(QStringLiteral("config/varnel/merkez-panel.token"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    Served served(
        {QStringLiteral("--listen"), ns.serverAddress() + QStringLiteral(":18080"),
         QStringLiteral("--exam"), QStringLiteral("sinav"), QStringLiteral("--conninfo"), viewer},
        env, ns.inServer());
    ASSERT_FALSE(served.url().isEmpty()) << served.why().toStdString();

    for (const char* path : {"/", "/api/state", "/export.dat", "/csv/eksikler.csv", "/yok"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(ns.get(QString::fromLatin1(path)).startsWith(u"HTTP/1.1 401"));
    }
    const QString wrong = QString(64, u'0');
    EXPECT_TRUE(ns.get(QStringLiteral("/?token=") + wrong).startsWith(u"HTTP/1.1 401"));
    EXPECT_TRUE(ns.get(QStringLiteral("/api/state"), QStringLiteral("varnel_token=") + wrong)
                    .startsWith(u"HTTP/1.1 401"));
    // Given once in the address, then held in a cookie.
    const QString once = ns.get(QStringLiteral("/?token=") + token.captured(1));
    EXPECT_TRUE(once.startsWith(u"HTTP/1.1 303")) << once.toStdString();
    EXPECT_TRUE(once.contains(QStringLiteral("Set-Cookie: varnel_token=") + token.captured(1) +
                              QStringLiteral("; Path=/; HttpOnly; SameSite=Strict")));
    const QString state =
        ns.get(QStringLiteral("/api/state"), QStringLiteral("varnel_token=") + token.captured(1));
    EXPECT_TRUE(state.startsWith(u"HTTP/1.1 200")) << state.toStdString();
    EXPECT_TRUE(state.contains(u"\"missing\":2"));
}

}  // namespace
}  // namespace varnel::center
