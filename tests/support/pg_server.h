/*
 * Building the object gives a running server: it picks a port, copies the shared cluster into its
 * own folder and starts pg_ctl, and destruction stops it again. Nothing throws; the first
 * failure's text stays in error_, so a caller checks ok() before it connects. Folder and port stay
 * fixed for the object's life, so a test can stop() and start() the same data. External programs
 * go through run(), which adds their output to the error text.
 */
#pragma once
// A throw-away PostgreSQL 15 server for one test process: its own cluster in a temporary
// folder, reached only through a Unix socket there. initdb refuses to run as root, so under
// root the cluster belongs to "nobody". The cluster is made once per build tree and copied,
// which keeps a test's start well under a second.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>

#include "center/pg_connection.h"

namespace varnel::testing {

inline const QString kPgBin = QStringLiteral("/usr/lib/postgresql/15/bin");
inline const QString kPgAdmin = QStringLiteral("varnel_admin");

class PgServer {
  public:
    explicit PgServer(int maxConnections = 60) : maxConnections_(maxConnections) {
        dir_.setAutoRemove(true);
        if (!dir_.isValid()) {
            fail(QStringLiteral("no temporary folder"));
            return;
        }
        if (!QFile::exists(kPgBin + QStringLiteral("/initdb"))) {
            fail(kPgBin + QStringLiteral("/initdb is missing (bash tools/install-deps)"));
            return;
        }
        port_ = freePort();
        const QString data = dataDir();
        const QString cluster = templateCluster();
        if (cluster.isEmpty()) return;
        // `data` must not exist yet, or cp would put the cluster inside it as data/data.
        if (!run(QStringLiteral("cp"), {QStringLiteral("-a"), cluster, data}, false)) return;
        if (::geteuid() == 0) {
            run(QStringLiteral("chown"),
                {QStringLiteral("-R"), QStringLiteral("nobody"), dir_.path()}, false);
            // Only the outer folder is opened to others. The data folder keeps the private mode
            // that cp -a carried over, without which PostgreSQL refuses to start.
            QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ReadOther |
                                                   QFile::ExeOther | QFile::ReadGroup |
                                                   QFile::ExeGroup);
        }
        start();
    }
    // The data is thrown away, so no clean shutdown is needed. dir_ is removed only after this
    // body, when the server has been told to stop.
    ~PgServer() { stop(true); }
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }
    QString socketDir() const { return dir_.path(); }
    int port() const { return port_; }

    QString conninfo(const QString& user, const QString& database) const {
        // A host that begins with a slash is a socket folder to libpq; the port then only picks
        // the file there, such as .s.PGSQL.54321.
        return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
            .arg(dir_.path())
            .arg(port_)
            .arg(user, database);
    }
    QString adminConninfo(const QString& database) const { return conninfo(kPgAdmin, database); }

    // A new, empty database of its own for one test.
    QString createDatabase() {
        // Shared by all servers of the process; with the process id, the first name in process
        // 4242 is t4242_1.
        static std::atomic<int> next{0};
        const QString name = QStringLiteral("t%1_%2").arg(::getpid()).arg(next.fetch_add(1) + 1);
        center::PgConnection db;
        const auto deadline = center::Clock::now() + std::chrono::seconds(30);
        if (!db.connect(adminConninfo(QStringLiteral("postgres")), deadline)) {
            error_ = db.error();
            return {};
        }
        // The name is made here, never outside input.
        const auto r = db.exec("CREATE DATABASE " + name.toUtf8(), {}, deadline);
        if (!r || !r->ok()) error_ = db.error();
        return name;
    }

    bool start() {
        // With -w the call returns once the server accepts connections, or fails after 60 seconds.
        // Empty listen_addresses turns TCP off, and fsync=off gives up durability that disposable
        // data does not need.
        return pgCtl({QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-t"),
                      QStringLiteral("60"), QStringLiteral("-l"),
                      dir_.filePath(QStringLiteral("log")), QStringLiteral("-o"),
                      QStringLiteral("-k %1 -p %2 -c listen_addresses= -c fsync=off "
                                     "-c shared_buffers=16MB -c max_connections=%3")
                          .arg(dir_.path())
                          .arg(port_)
                          .arg(maxConnections_)});
    }
    // Immediate: as a crash or a pulled cable looks to the clients.
    bool stop(bool immediate = false) {
        if (!running_) return true;
        const bool stopped =
            pgCtl({QStringLiteral("stop"), QStringLiteral("-w"), QStringLiteral("-m"),
                   immediate ? QStringLiteral("immediate") : QStringLiteral("fast")});
        // A failed stop leaves the flag set, so the destructor tries once more.
        running_ = !stopped;
        return stopped;
    }

    QString log() const {
        QFile f(dir_.filePath(QStringLiteral("log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

  private:
    QString dataDir() const { return dir_.filePath(QStringLiteral("data")); }

    void fail(const QString& why) {
        // The first cause wins: when initdb fails, run() has already stored its output, and the
        // later "initdb failed" does not replace it.
        if (error_.isEmpty()) error_ = why;
    }

    static int freePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        int port = 54321;
        // Binding to port 0 lets the kernel choose a free port, which getsockname reads back. If
        // that fails, 54321 serves as well, because each server's socket lies in its own folder.
        if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
            port = ntohs(a.sin_port);
        if (s >= 0) ::close(s);
        return port;
    }

    // Runs a program, as "nobody" when `asServer` and this process is root.
    bool run(const QString& program, QStringList args, bool asServer) {
        QString exe = program;
        if (asServer && ::geteuid() == 0) {
            // Prepending builds the line backwards, giving runuser -u nobody -- program args. The
            // "--" keeps runuser from taking options such as -D as its own.
            args.prepend(program);
            args.prepend(QStringLiteral("--"));
            args.prepend(QStringLiteral("nobody"));
            args.prepend(QStringLiteral("-u"));
            exe = QStringLiteral("runuser");
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(exe, args);
        // Two minutes outlast the 60 seconds start() grants pg_ctl, so pg_ctl reports its own
        // timeout first.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            // The server log is added because pg_ctl start sends the server's own messages there,
            // not to its output.
            fail(program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAll()) + log());
            return false;
        }
        return true;
    }

    bool pgCtl(QStringList args) {
        args.prepend(dataDir());
        args.prepend(QStringLiteral("-D"));
        const bool done = run(kPgBin + QStringLiteral("/pg_ctl"), args, true);
        if (done && args.contains(QStringLiteral("start"))) running_ = true;
        return done;
    }

    // The cluster every test copies, made by the first test that needs it (in a temporary
    // folder, which the server's user can reach whatever the build tree's rights).
    QString templateCluster() {
        const QString root = QStringLiteral(VARNEL_BINARY_DIR "/pg-template");
        const QString cluster = root + QStringLiteral("/data");
        QDir().mkpath(root);
        QFile lock(root + QStringLiteral("/lock"));
        if (!lock.open(QIODevice::ReadWrite)) {
            fail(QStringLiteral("cannot open ") + lock.fileName());
            return {};
        }
        ::flock(lock.handle(), LOCK_EX);
        // Tested under the lock, so a process that waited for another's initdb finds the finished
        // cluster and skips the work.
        if (!QFile::exists(cluster + QStringLiteral("/PG_VERSION"))) {
            QTemporaryDir making(QDir::tempPath() + QStringLiteral("/varnel-initdb-XXXXXX"));
            const QString made = making.filePath(QStringLiteral("data"));
            const QString copy = root + QStringLiteral("/copy");
            if (::geteuid() == 0)
                run(QStringLiteral("chown"), {QStringLiteral("nobody"), making.path()}, false);
            // Each step runs only if the one before succeeded. The slow copy goes to a side folder
            // and the rename within the same tree comes last, so an interrupted run never leaves a
            // half-filled `cluster`; the next run deletes the leftover copy.
            const bool madeIt =
                run(kPgBin + QStringLiteral("/initdb"),
                    {QStringLiteral("-N"), QStringLiteral("-D"), made, QStringLiteral("-U"),
                     kPgAdmin, QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
                     QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                     QStringLiteral("--no-instructions")},
                    true) &&
                run(QStringLiteral("rm"), {QStringLiteral("-rf"), copy}, false) &&
                run(QStringLiteral("cp"), {QStringLiteral("-a"), made, copy}, false) &&
                QDir().rename(copy, cluster);
            if (!madeIt) {
                fail(QStringLiteral("initdb failed"));
                ::flock(lock.handle(), LOCK_UN);
                return {};
            }
        }
        ::flock(lock.handle(), LOCK_UN);
        // The caller copies from it without the lock, which works because nothing here writes to
        // the cluster after the rename.
        return cluster;
    }

    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/varnel-pg-XXXXXX")};
    const int maxConnections_;
    int port_ = 0;
    // True from a successful start to a successful stop; stop() does nothing while it is false.
    bool running_ = false;
    QString error_;
};

}  // namespace varnel::testing
