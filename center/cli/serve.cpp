/*
 * Answers a browser's requests for the coordinator's page, its JSON state, CSV tables and an
 * exam's data file, from one PostgreSQL connection. runServe turns the arguments into Options,
 * gets a token when the address is not a loopback one, connects, listens and enters the event
 * loop. From there each request goes through Panel::handle, which checks host, token and method in
 * that order before it looks at the path. The JSON and the CSV tables come from the same cached
 * state; the data file is read anew. A failed reading closes the connection; the next one reopens
 * it.
 */
#include "center/cli/serve.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QUrlQuery>
#include <map>
#include <optional>

#include "center/center_cli.h"
#include "center/center_export.h"
#include "center/dashboard.h"
#include "center/panel_token.h"
#include "center/pg_connection.h"

namespace varnel::center {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Print = std::function<void(const QString&)>;

// Added to Clock::now() to make a deadline, once for connecting and once more for the SET that
// follows it.
constexpr auto kConnectTimeout = std::chrono::seconds(10);
// Several browsers polling every two seconds share one reading of the center.
constexpr auto kStateFresh = std::chrono::milliseconds(1000);
const QByteArray kCookie = QByteArrayLiteral("varnel_token");

// Nothing but the program's own files: no script, style or font from elsewhere, and no page
// of another site may frame it.
const QByteArray kPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
    "img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

struct Options {
    QHostAddress address{QHostAddress::LocalHost};
    quint16 port = 8080;
    std::optional<QString> exam;
    std::optional<QString> conninfo;
    bool newToken = false;
};

// Each option but --new-token takes the argument after it, and a repeated option replaces its
// earlier value. Nothing with `error` set on the first argument that does not fit.
std::optional<Options> parse(const QStringList& args, QString& error) {
    Options o;
    for (qsizetype k = 0; k < args.size(); ++k) {
        const QString& a = args[k];
        if (a == u"--new-token") {
            o.newToken = true;
            continue;
        }
        if (a != u"--listen" && a != u"--exam" && a != u"--conninfo") {
            error = QStringLiteral("unknown argument for serve: ") + a;
            return std::nullopt;
        }
        // An empty value is refused like a missing one, so an option that is set is never empty
        // further on.
        if (k + 1 >= args.size() || args[k + 1].isEmpty()) {
            error = a + QStringLiteral(" needs a value");
            return std::nullopt;
        }
        // Moves k past the value, so the loop does not read it as an option of its own.
        const QString value = args[++k];
        if (a == u"--exam") {
            o.exam = value;
        } else if (a == u"--conninfo") {
            o.conninfo = value;
        } else {
            // ADDRESS:PORT, an IPv6 address in brackets.
            const qsizetype colon = value.lastIndexOf(u':');
            // For "[::1]:8080" the last colon is at 5: the host is "[::1]", then "::1" without its
            // brackets, and the port is 8080. Splitting at the first colon would cut the IPv6
            // address apart.
            QString host = value.left(colon);
            if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
            bool portOk = false;
            const uint port = value.mid(colon + 1).toUInt(&portOk);
            // A colon at -1 means there is none, at 0 that the host is empty. setAddress takes
            // numeric addresses and looks up no names, so "localhost:8080" is refused. Port 0
            // passes: the system then picks a free one.
            if (colon <= 0 || !o.address.setAddress(host) || !portOk || port > 65535) {
                error = QStringLiteral("--listen needs ADDRESS:PORT, e.g. 127.0.0.1:8080, not ") +
                        value;
                return std::nullopt;
            }
            o.port = static_cast<quint16>(port);
        }
    }
    return o;
}

QByteArray percentEncoded(const QString& text) {
    return QUrl::toPercentEncoding(text);
}

// Serves everything from one thread's event loop, so the connection and the cached state need no
// lock. The server's handler keeps `this`: a Panel must stay where it is while the loop runs.
class Panel {
  public:
    Panel(QString conninfo, Options options, QByteArray token)
        : conninfo_(std::move(conninfo)), options_(std::move(options)), token_(std::move(token)) {
        // No routes are registered, so the missing handler gets each request and the checks in
        // handle() cannot be passed by on some path.
        server_.setMissingHandler(
            [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                handle(request, responder);
            });
    }

    // Called at the start and again before each reading. An open connection is used as it is; a
    // new one has its role's rights checked before any query of the page runs on it.
    bool connect(QString& error) {
        if (db_.connected()) return true;
        if (!db_.connect(conninfo_, Clock::now() + kConnectTimeout)) {
            error = QStringLiteral("cannot reach the center: ") + db_.error();
            return false;
        }
        if (const QString problem = viewerRoleProblem(db_); !problem.isEmpty()) {
            error = problem;
            // Left open, this connection would pass the connected() test of the next call, and the
            // role would be used without its check.
            db_.close();
            return false;
        }
        // Reading is all the page does; a slip in its queries cannot change the center.
        db_.exec("SET default_transaction_read_only = on", {}, Clock::now() + kConnectTimeout);
        return true;
    }

    // The port listened on (the one asked for, or a free one for 0); 0 with `error`.
    quint16 listen(QString& error) {
        // The port really bound is kept, since with 0 asked for it is known only now and
        // hostAllowed compares the Host header with it.
        port_ = server_.listen(options_.address, options_.port);
        if (port_ == 0)
            error = QStringLiteral("cannot listen on ") + options_.address.toString() + u':' +
                    QString::number(options_.port);
        return port_;
    }

  private:
    // An answer held whole in memory. The data file does not use it, as its body goes out in
    // pieces.
    struct Reply {
        Status status = Status::Ok;
        QByteArray type = "text/plain; charset=utf-8";
        QByteArray body;
        std::vector<std::pair<QByteArray, QByteArray>> headers;
    };

    // The responder writes straight to the socket, so the order is fixed: status line, headers,
    // body. The length is that of the encoded bytes, not of the text's characters.
    static void send(QHttpServerResponder& responder, const Reply& reply) {
        responder.writeStatusLine(reply.status);
        responder.writeHeader("Content-Type", reply.type);
        responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
        responder.writeHeader("Cache-Control", "no-store");
        responder.writeHeader("Content-Security-Policy", kPolicy);
        responder.writeHeader("X-Content-Type-Options", "nosniff");
        responder.writeHeader("X-Frame-Options", "DENY");
        // The token may stand in the address: it is never passed on.
        responder.writeHeader("Referrer-Policy", "no-referrer");
        for (const auto& [name, value] : reply.headers) responder.writeHeader(name, value);
        responder.writeBody(reply.body);
    }

    static Reply text(Status status, const QString& body) {
        Reply r;
        r.status = status;
        r.body = body.toUtf8();
        return r;
    }

    // `name` is one of the literals in handle(), never a part of the address, so a request cannot
    // choose the file. A resource that is not there gives a 500 with no text.
    static Reply resource(const char* name, const QByteArray& type) {
        QFile f(QStringLiteral(":/panel/") + QString::fromLatin1(name));
        Reply r;
        if (!f.open(QIODevice::ReadOnly)) return text(Status::InternalServerError, {});
        r.type = type;
        r.body = f.readAll();
        return r;
    }

    // The same test by which runServe decides about the token: a loopback page is guarded by its
    // host name, any other by the token.
    bool local() const { return options_.address.isLoopback(); }

    // A page on this machine only answers to names of this machine, so that a site that
    // points a name of its own at 127.0.0.1 cannot read it from a browser.
    bool hostAllowed(const QHttpServerRequest& request) const {
        if (!local()) return true;
        QByteArray host = request.value("Host");
        const QByteArray port = ':' + QByteArray::number(port_);
        if (host.endsWith(port)) host.chop(port.size());
        return host == "127.0.0.1" || host == "localhost" || host == "[::1]" ||
               QHostAddress(QString::fromLatin1(host)).isLoopback();
    }

    // Header names are compared without regard to case, as HTTP has them. From "a=1;
    // varnel_token=K" the second part, trimmed, gives "K"; the first match wins.
    std::optional<QByteArray> cookieToken(const QHttpServerRequest& request) const {
        for (const auto& [name, value] : request.headers()) {
            if (name.compare("Cookie", Qt::CaseInsensitive) != 0) continue;
            for (QByteArray part : value.split(';')) {
                part = part.trimmed();
                // The '=' belongs to the comparison, so a cookie whose name merely begins with
                // this one is not taken for it.
                if (part.startsWith(kCookie + '=')) return part.mid(kCookie.size() + 1);
            }
        }
        return std::nullopt;
    }

    // The token is checked before the method and the path, so a caller without it gets the same
    // 401 whether or not the page exists. An empty token_ turns this check off, which runServe
    // allows on a loopback address only.
    void handle(const QHttpServerRequest& request, QHttpServerResponder& responder) {
        if (!hostAllowed(request)) {
            send(responder, text(Status::Forbidden, QStringLiteral("Bu adres bu sayfanın değil.")));
            return;
        }
        const QUrlQuery query = request.query();
        const QString path = request.url().path();
        if (!token_.isEmpty()) {
            const QByteArray given = query.queryItemValue(QStringLiteral("token")).toLatin1();
            if (!given.isEmpty() && sameToken(given, token_)) {
                // Once in the address, then in a cookie: the address is cleaned at once.
                QUrlQuery rest = query;
                // Only the token goes: "/?token=K&exam=A" leads on to "/?exam=A", so a link can
                // name an exam as well.
                rest.removeAllQueryItems(QStringLiteral("token"));
                // The path was decoded when it was read. It is encoded again, slashes kept, so
                // that a space or a line break in it cannot end up raw in the Location header.
                QByteArray location = QUrl::toPercentEncoding(path, "/");
                if (!rest.isEmpty()) location += '?' + rest.toString(QUrl::FullyEncoded).toLatin1();
                Reply r = text(Status::SeeOther, {});
                r.headers.push_back({"Location", location});
                r.headers.push_back(
                    {"Set-Cookie", kCookie + '=' + token_ + "; Path=/; HttpOnly; SameSite=Strict"});
                send(responder, r);
                return;
            }
            // A wrong token in the address is not refused by itself: a browser that already holds
            // the right cookie still gets in.
            const std::optional<QByteArray> cookie = cookieToken(request);
            if (!cookie || !sameToken(*cookie, token_)) {
                Reply r = text(Status::Unauthorized,
                               QStringLiteral("Bu sayfa bir anahtar ister: adresi, "
                                              "\"varnel-center serve --new-token\" ile yapılan "
                                              "anahtarla açınız (…/?token=ANAHTAR)."));
                r.headers.push_back({"WWW-Authenticate", "Cookie"});
                send(responder, r);
                return;
            }
        }
        if (request.method() != QHttpServerRequest::Method::Get) {
            send(responder, text(Status::MethodNotAllowed, QStringLiteral("Yalnız okunur.")));
            return;
        }
        if (path == u"/")
            return send(responder, resource("index.html", "text/html; charset=utf-8"));
        if (path == u"/panel.js")
            return send(responder, resource("panel.js", "text/javascript; charset=utf-8"));
        if (path == u"/panel.css")
            return send(responder, resource("panel.css", "text/css; charset=utf-8"));
        // With --exam given, the request's own `exam` is ignored. Otherwise it may be empty, and
        // dashboardState then takes the first exam.
        const QString exam = options_.exam.value_or(
            query.queryItemValue(QStringLiteral("exam"), QUrl::FullyDecoded));
        if (path == u"/api/state") return send(responder, stateReply(exam));
        // "/csv/" is 5 characters and ".csv" is 4, hence the 9: "/csv/salonlar.csv" has 17, and 8
        // from position 5 are "salonlar".
        if (path.startsWith(u"/csv/") && path.endsWith(u".csv"))
            return send(responder, csvReply(exam, path.mid(5, path.size() - 9)));
        if (path == u"/export.dat") return exportReply(responder, exam);
        send(responder, text(Status::NotFound, QStringLiteral("Böyle bir sayfa yok.")));
    }

    // The cache holds one exam, so browsers looking at different exams replace each other's
    // reading. A failed reading leaves the cache as it was.
    std::optional<QJsonObject> state(const QString& exam, QString& error) {
        const auto now = Clock::now();
        // The key is the exam as asked for, before dashboardState fills in an empty one, so
        // requests that name none share a reading too.
        if (cached_ && cachedExam_ == exam && now - cachedAt_ < kStateFresh) return cached_;
        if (!connect(error)) return std::nullopt;
        std::optional<QJsonObject> s = dashboardState(db_, exam, error);
        if (!s) {
            db_.close();  // the next request connects anew
            return std::nullopt;
        }
        // Tells the page that the exam is not fixed by --exam.
        if (!options_.exam) (*s)[u"choose"] = true;
        cached_ = s;
        cachedExam_ = exam;
        // The time is the one taken before the queries, so a slow reading counts as older, not
        // fresher, than it is.
        cachedAt_ = now;
        return s;
    }

    // A failure is sent as JSON too, an object with `error` alone under status 503, so the caller
    // can parse either answer.
    Reply stateReply(const QString& exam) {
        QString error;
        const std::optional<QJsonObject> s = state(exam, error);
        if (!s) {
            QJsonObject o;
            o[u"error"] = error;
            Reply r;
            r.status = Status::ServiceUnavailable;
            r.type = "application/json";
            r.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
            return r;
        }
        Reply r;
        r.type = "application/json";
        r.body = QJsonDocument(*s).toJson(QJsonDocument::Compact);
        return r;
    }

    // The real name goes percent-encoded into filename*, so quotes or Turkish letters in an exam's
    // name cannot break the header: "ö" is sent as %C3%B6. The plain filename is for clients that
    // do not know filename*.
    static QByteArray attachment(const QString& name) {
        return "attachment; filename=\"varnel.dat\"; filename*=UTF-8''" + percentEncoded(name);
    }

    Reply csvReply(const QString& exam, const QString& table) {
        // Checked before the state is read, so an unknown name costs no queries.
        if (!dashboardTables().contains(table))
            return text(Status::NotFound, QStringLiteral("Böyle bir tablo yok."));
        QString error;
        const std::optional<QJsonObject> s = state(exam, error);
        if (!s) return text(Status::ServiceUnavailable, error);
        Reply r;
        // Must name the encoding dashboardCsv writes; otherwise the Turkish letters come out
        // wrong.
        r.type = "text/csv; charset=windows-1254";
        r.body = dashboardCsv(*s, table);
        r.headers.push_back({"Content-Disposition", attachment(table + QStringLiteral(".csv"))});
        return r;
    }

    // The exam's data file as `varnel-center export` writes it: first into a temporary file,
    // so that neither the server's rows nor the file are ever held whole.
    void exportReply(QHttpServerResponder& responder, const QString& exam) {
        QString error;
        // The file is removed when this object goes out of scope, on each way out of the function.
        QTemporaryFile file;
        if (!file.open() || !connect(error)) {
            send(responder, text(Status::ServiceUnavailable, error));
            return;
        }
        bool written = true;
        const CenterExport result = streamExam(db_, exam, std::nullopt, [&](const QByteArray& l) {
            written = file.write(l) == l.size();
            return written;
        });
        // Nothing has gone to the browser yet, so a failure here can still get a status of its
        // own. After the 200 below it could not.
        if (!result.ok || !written || result.lines == 0) {
            if (!result.ok) db_.close();
            send(responder, text(result.ok ? Status::NotFound : Status::ServiceUnavailable,
                                 result.ok ? unknownExam(exam) : result.error));
            return;
        }
        // What is still buffered must reach the file and the position go back to its start, or the
        // loop below would begin at the end and send nothing.
        file.flush();
        file.seek(0);
        responder.writeStatusLine(Status::Ok);
        responder.writeHeader("Content-Type", "application/octet-stream");
        responder.writeHeader("Content-Length", QByteArray::number(file.size()));
        responder.writeHeader("Cache-Control", "no-store");
        responder.writeHeader("X-Content-Type-Options", "nosniff");
        responder.writeHeader("Referrer-Policy", "no-referrer");
        responder.writeHeader(
            "Content-Disposition",
            attachment((exam.isEmpty() ? QStringLiteral("sinav") : exam) + QStringLiteral(".dat")));
        QTcpSocket* socket = responder.socket();
        QByteArray chunk;
        // Reads 64 KiB at a time and waits while more than 1 MiB is unsent, so little over 1 MiB
        // waits in the socket's buffer. If nothing can be written for 30 seconds the sending
        // stops, and the browser sees fewer bytes than Content-Length promised.
        while (!(chunk = file.read(1 << 16)).isEmpty()) {
            responder.writeBody(chunk);
            // A slow browser makes the page wait, not the memory grow.
            while (socket->bytesToWrite() > (1 << 20))
                if (!socket->waitForBytesWritten(30000)) return;
        }
    }

    QString unknownExam(const QString& exam) {
        return QStringLiteral("Merkezde \"") + exam + QStringLiteral("\" sınavının kağıdı yok.");
    }

    QHttpServer server_;
    PgConnection db_;
    const QString conninfo_;
    const Options options_;
    const QByteArray token_;
    quint16 port_ = 0;
    std::optional<QJsonObject> cached_;
    QString cachedExam_;
    Clock::time_point cachedAt_{};
};

}  // namespace

// Everything that can fail is tried before the event loop starts: a bad argument, token,
// connection string, role or port ends the program with status 1 and a message on `err`.
int runServe(const QStringList& arguments, const Print& out, const Print& err) {
    const auto failed = [&](const QString& why) {
        err(QStringLiteral("varnel-center: ") + why);
        return 1;
    };
    QString error;
    const std::optional<Options> options = parse(arguments, error);
    if (!options) return failed(error);
    // Worked out from the current directory, in the same way for making a token and for reading
    // it.
    const QString tokenPath = panelTokenPath(QDir::currentPath());
    // Makes the token and ends: no connection is opened and no page is served.
    if (options->newToken) {
        const QByteArray token = makePanelToken(tokenPath, error);
        if (token.isEmpty()) return failed(error);
        out(QStringLiteral("Yeni anahtar ") + tokenPath +
            QStringLiteral(" dosyasında; eskisiyle "
                           "açılmış sayfalar "
                           "yeniden anahtar ister."));
        out(QStringLiteral("Sayfayı bir kez şu adresle açınız: http://ADRES:PORT/?token=") +
            QString::fromLatin1(token));
        return 0;
    }
    // On this machine alone the page needs no token; anywhere else every request does.
    QByteArray token;
    if (!options->address.isLoopback()) {
        token = readPanelToken(tokenPath, error);
        // An empty token must stop the program here, since Panel would take it to mean that no
        // token is needed.
        if (token.isEmpty()) return failed(error);
    }
    const std::optional<QString> conninfo = centerConninfo(options->conninfo, error);
    if (!conninfo) return failed(error);
    Panel panel(*conninfo, *options, token);
    if (!panel.connect(error)) return failed(error);
    const quint16 port = panel.listen(error);
    if (port == 0) return failed(error);
    QString host = options->address.toString();
    if (options->address.protocol() == QAbstractSocket::IPv6Protocol) host = u'[' + host + u']';
    out(QStringLiteral("Sayfa: http://") + host + u':' + QString::number(port) + u'/' +
        (token.isEmpty() ? QString() : QStringLiteral(" (anahtarla: ?token=ANAHTAR)")));
    return QCoreApplication::exec();
}

}  // namespace varnel::center
