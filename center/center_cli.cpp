/*
 * Parses one varnel-center call and runs it, sending text through two callbacks and returning the
 * exit status. parse checks the arguments against the table in syntaxes(), so the handlers can
 * rely on required options being there. resend branches off first, because it works on a station's
 * folder and takes its connection string from that folder's merkez.ini. The other commands share
 * one path: centerConninfo picks the connection string, a PgConnection is opened, and the
 * command's name selects the work.
 */
#include "center/center_cli.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <optional>

#include "center/center_config.h"
#include "center/center_export.h"
#include "center/center_report.h"
#include "center/center_schema.h"
#include "center/outbox.h"
#include "center/pg_connection.h"
#include "center/roster_file.h"
#include "center/roster_load.h"
#include "center/sender.h"
#include "text/folder.h"
#include "text/program_usage.h"

namespace varnel::center {

namespace {

// A duration; runCenterCli adds it to Clock::now(), since connect takes a deadline.
constexpr auto kConnectTimeout = std::chrono::seconds(10);
// How long resend lets the sender drain the outbox before it reports the sheets still waiting and
// returns 1.
constexpr auto kResendWait = std::chrono::seconds(30);

// Plain char text holding UTF-8, so it has to be decoded with fromUtf8 for the Turkish letters to
// survive. It is kept by hand apart from syntaxes(): a changed option needs both edited.
const char kUsage[] =
    "Kullanım: varnel-center init [--station AD [--exam SINAV]...] [--viewer AD]\n"
    "                             [--conninfo CONNINFO]\n"
    "          varnel-center status [--exam SINAV] [--conninfo CONNINFO]\n"
    "          varnel-center export --exam SINAV --data DOSYA [--separator S]\n"
    "                               [--conninfo CONNINFO]\n"
    "          varnel-center roster --exam SINAV DOSYA [--conninfo CONNINFO]\n"
    "          varnel-center resend [--dir KLASÖR] [--exam SINAV]\n"
    "          varnel-center serve [--listen ADRES:PORT] [--exam SINAV] [--conninfo CONNINFO]\n"
    "          varnel-center serve --new-token\n"
    "Sonuç merkezini PostgreSQL üzerinde kurar (init), istasyonları sınavlara yazar, "
    "gönderilenleri\n"
    "ve iki kez okunan anahtarları sayar (status; iki kez okunan varsa çıkış durumu 3), bir\n"
    "sınavın satırlarını veri dosyasına yazar (export), sınıf listesini yükler (roster),\n"
    "reddedilen kağıtları yeniden gönderir (resend) ve tarayıcıdaki izleme sayfasını sunar\n"
    "(serve). --conninfo verilmezse bulunulan klasördeki merkez.ini'nin conninfo'su kullanılır.\n";

// What parse makes of a call. The options are a multimap because init accepts several --exam
// values.
struct Command {
    QString name;
    std::multimap<QString, QString> options;
    QStringList positional;

    // Nothing when the option was not given, which is different from an empty value. With a
    // repeated key, find may return whichever of its values it likes, so repeatable options are
    // read through all().
    std::optional<QString> option(const char* key) const {
        const auto it = options.find(QString::fromLatin1(key));
        return it == options.end() ? std::optional<QString>() : it->second;
    }
    // Equal keys keep their insertion order in a multimap, so the values come in the order they
    // were typed; an absent option gives an empty list.
    QStringList all(const char* key) const {
        QStringList out;
        const auto [from, to] = options.equal_range(QString::fromLatin1(key));
        for (auto it = from; it != to; ++it) out << it->second;
        return out;
    }
};

// The shape of one command's arguments, as parse enforces it.
struct Syntax {
    QStringList options;  // each takes a value
    // These names must stand in options as well: parse builds its allowed list from options and
    // looks here just to let a second occurrence pass.
    QStringList repeatable;
    // The most bare arguments accepted. Too few is a separate check in parse, made for roster.
    int positional = 0;
};

// --conninfo is missing from the table because parse adds it for the commands that take it. A name
// added here also needs its own branch in runCenterCli.
const std::map<QString, Syntax>& syntaxes() {
    static const std::map<QString, Syntax> kSyntax = {
        {QStringLiteral("init"),
         {{QStringLiteral("--station"), QStringLiteral("--exam"), QStringLiteral("--viewer")},
          {QStringLiteral("--exam")},
          0}},
        {QStringLiteral("status"), {{QStringLiteral("--exam")}, {}, 0}},
        {QStringLiteral("export"),
         {{QStringLiteral("--exam"), QStringLiteral("--data"), QStringLiteral("--separator")},
          {},
          0}},
        {QStringLiteral("roster"), {{QStringLiteral("--exam")}, {}, 1}},
        {QStringLiteral("resend"), {{QStringLiteral("--dir"), QStringLiteral("--exam")}, {}, 0}},
    };
    return kSyntax;
}

// One pass from left to right, then the checks that need the whole call. Each failure returns
// nothing and leaves the reason in error, which must be empty on entry because the roster check
// tests it.
std::optional<Command> parse(const QStringList& arguments, QString& error) {
    if (arguments.isEmpty()) {
        error = QStringLiteral("no command");
        return std::nullopt;
    }
    Command c;
    c.name = arguments.first();
    const auto found = syntaxes().find(c.name);
    if (found == syntaxes().end()) {
        error = QStringLiteral("unknown command: ") + c.name;
        return std::nullopt;
    }
    const Syntax& syntax = found->second;
    QStringList allowed = syntax.options;
    // resend would have no use for the option, as it connects with the conninfo of its folder's
    // merkez.ini; here it is refused as an unknown argument rather than ignored.
    if (c.name != u"resend") allowed << QStringLiteral("--conninfo");
    for (qsizetype k = 1; k < arguments.size(); ++k) {
        const QString& a = arguments[k];
        // Tested before storing: roster allows 1, so its first file passes (0 >= 1 is false) and a
        // second is refused (1 >= 1). The other commands allow 0 and refuse the first. An argument
        // with a single dash counts as bare.
        if (!a.startsWith(u"--")) {
            if (c.positional.size() >= syntax.positional) {
                error =
                    QStringLiteral("unexpected argument for ") + c.name + QStringLiteral(": ") + a;
                return std::nullopt;
            }
            c.positional << a;
            continue;
        }
        if (!allowed.contains(a)) {
            error = QStringLiteral("unknown argument for ") + c.name + QStringLiteral(": ") + a;
            return std::nullopt;
        }
        // Has to come before the value is taken below, which reads arguments[k + 1].
        if (k + 1 >= arguments.size()) {
            error = a + QStringLiteral(" needs a value");
            return std::nullopt;
        }
        if (c.options.count(a) && !syntax.repeatable.contains(a)) {
            error = a + QStringLiteral(" is given twice");
            return std::nullopt;
        }
        // Advancing k keeps the loop from judging the value as an argument of its own. The value
        // is taken as it stands, even when it begins with two dashes.
        c.options.emplace(a, arguments[++k]);
    }
    // Reports the first missing key in the order listed, so one call yields one message.
    const auto needs = [&](std::initializer_list<const char*> keys) {
        for (const char* key : keys)
            if (!c.option(key)) {
                error = c.name + QStringLiteral(" needs ") + QString::fromLatin1(key);
                return false;
            }
        return true;
    };
    if (c.name == u"export" && !needs({"--exam", "--data"})) return std::nullopt;
    // When --exam is missing, needs has already set error; when only the file is missing, error is
    // still empty and gets its text below.
    if (c.name == u"roster" && (!needs({"--exam"}) || c.positional.isEmpty())) {
        if (error.isEmpty()) error = QStringLiteral("roster needs the list's FILE");
        return std::nullopt;
    }
    // Further on an empty string stands for "not given": `status --exam ""` would otherwise report
    // on every exam instead of being refused.
    for (const char* key : {"--station", "--viewer", "--exam", "--data"})
        if (const auto v = c.option(key); v && v->isEmpty()) {
            error = QString::fromLatin1(key) + QStringLiteral(" needs a value");
            return std::nullopt;
        }
    if (c.name == u"init" && c.option("--exam") && !c.option("--station")) {
        error = QStringLiteral("init --exam enrols a station: it needs --station");
        return std::nullopt;
    }
    return c;
}

using Print = std::function<void(const QString&)>;

// `status`: a line a station, then the keys read more than once and the sheets stored without
// the center's answer. 0, or 3 when a key was read more than once.
int status(PgConnection& db, const QString& exam, const Print& out, const Print& failed) {
    QString error;
    const auto counts = stationCounts(db, exam, error);
    // Each query runs only if the one before it succeeded, so the single test of unchecked covers
    // the three, and error holds the message of the one that failed.
    const auto twice = counts ? duplicateKeys(db, exam, error) : std::nullopt;
    const auto unchecked = twice ? uncheckedSheets(db, exam, error) : std::nullopt;
    if (!unchecked) {
        failed(error);
        return 1;
    }
    // A named exam without any station is a failure with status 1. Without a name, an empty result
    // is valid and simply prints no station lines.
    if (!exam.isEmpty() && counts->empty()) {
        failed(unknownExamText(db, exam));
        return 1;
    }
    for (const StationCount& c : *counts)
        out(c.station + QStringLiteral(": ") + QString::number(c.sheets) +
            QStringLiteral(" kağıt, ilk ") + c.first + QStringLiteral(", son ") + c.last);
    // Without an exam every exam is reported, each key with its exam.
    const auto keyOf = [&](const QString& e, const QString& key) {
        return exam.isEmpty() ? e + QStringLiteral(" / ") + key : key;
    };
    if (!twice->empty()) {
        out(QStringLiteral("Birden çok okunan anahtar: ") + QString::number(twice->size()));
        for (const DuplicateKey& d : *twice) {
            QStringList readings;
            for (const Reading& r : d.readings) readings << r.station + u' ' + r.readAt;
            out(QStringLiteral("  ") + keyOf(d.exam, d.key) + QStringLiteral(": ") +
                readings.join(QStringLiteral(", ")) +
                (d.sameLines ? QStringLiteral(" (satırlar aynı)")
                             : QStringLiteral(" (satırlar farklı)")));
        }
    }
    if (!unchecked->empty()) {
        out(QStringLiteral("Merkezsiz denetlenen kağıt: ") + QString::number(unchecked->size()));
        for (const UncheckedSheet& u : *unchecked)
            out(QStringLiteral("  ") + u.station + QStringLiteral(": ") + keyOf(u.exam, u.key) +
                u' ' + u.readAt);
    }
    // Unchecked sheets are listed but do not change the status: 4 of them and no repeated key
    // still give 0.
    return twice->empty() ? 0 : 3;
}

// The file is read completely before the center is touched, so a list with problems leaves the
// stored one as it was. The first positional and --exam are used without a test because parse
// refuses a roster call lacking either.
int roster(PgConnection& db, const Command& c, const Print& out, const Print& err) {
    const QString file = c.positional.first();
    const RosterRead read = readRosterFile(file);
    if (!read.roster) {
        for (const QString& p : read.problems) err(QStringLiteral("varnel-center: ") + p);
        err(
            QStringLiteral("varnel-center: the list was not loaded; the center keeps the one it "
                           "had"));
        return 1;
    }
    QString error;
    const QString exam = *c.option("--exam");
    // The list is passed on with its bare file name, without the folder it was read from.
    if (!loadRoster(db, exam, *read.roster, QFileInfo(file).fileName(), error)) {
        err(QStringLiteral("varnel-center: ") + error);
        return 1;
    }
    out(QString::number(read.roster->entries.size()) + QStringLiteral(" öğrenci: \"") + exam +
        QStringLiteral("\" sınavının listesi"));
    return 0;
}

// `resend`: the refused rows of a station's okuma.mdb go back into its outbox, as the station
// merkez.ini names now (and into --exam), and are sent.
int resend(const Command& c, const Print& out, const Print& err) {
    const auto failed = [&](const QString& why) {
        err(QStringLiteral("varnel-center: ") + why);
        return 1;
    };
    const QString dir = c.option("--dir").value_or(QDir::currentPath());
    const CenterConfigRead read = readCenterConfig(dir);
    if (!read.present) return failed(QStringLiteral("no merkez.ini in ") + dir);
    if (!read.config) return failed(read.error);
    if (!folderHasFile(dir, QStringLiteral("okuma.mdb")))
        return failed(QStringLiteral("no okuma.mdb in ") + dir);
    const QString database = folderEntry(dir, QStringLiteral("okuma.mdb"));
    sqlite3* db = nullptr;
    QString error;
    // Stays -1 if opening or makeOutbox fails, so one test after the close catches these failures
    // too. 0 is a success: no row was there to move.
    qint64 moved = -1;
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new, empty database.
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) == SQLITE_OK) {
        // Waits up to 5 seconds for a lock held by another connection, such as a program using the
        // same okuma.mdb, before giving up as busy.
        sqlite3_busy_timeout(db, 5000);
        if (makeOutbox(db, error))
            moved = resendRefused(db, read.config->station, c.option("--exam").value_or(QString()),
                                  error);
    } else {
        // Must be read before the close, which frees the handle the message belongs to.
        error = QString::fromUtf8(sqlite3_errmsg(db));
    }
    // Needed after a failed open too, since SQLite normally hands out a handle even then. Closing
    // here also means this connection is gone before the sender starts on the same database.
    sqlite3_close(db);
    if (moved < 0) return failed(database + QStringLiteral(": ") + error);
    SenderOptions options;
    options.conninfo = read.config->conninfo;
    options.databasePath = database;
    options.resendAtStart = false;
    Sender sender(options);
    sender.start();
    const bool empty = sender.drain(kResendWait);
    // Taken after the drain and before the stop, so the messages below describe the outbox as the
    // wait left it.
    const SenderStatus s = sender.status();
    sender.stop();
    // Counts the rows put back into the outbox, not those the center accepted. With 5 moved and 2
    // refused again, this line says 5, the next message says 2, and the status is 1.
    out(QString::number(moved) + QStringLiteral(" reddedilmiş kağıt yeniden gönderildi."));
    if (s.refused > 0)
        err(QStringLiteral("varnel-center: Merkez ") + QString::number(s.refused) +
            QStringLiteral(" kağıdı yine reddetti: ") + s.refusedWhy);
    if (!empty)
        err(QStringLiteral("varnel-center: ") + QString::number(s.waiting) +
            QStringLiteral(" kağıt gönderilemedi: ") + s.error);
    return empty && s.refused == 0 ? 0 : 1;
}

}  // namespace

// A given string decides alone: if conninfoProblem objects to it, the call fails and merkez.ini is
// not tried instead.
std::optional<QString> centerConninfo(const std::optional<QString>& given, QString& error) {
    if (given) {
        if (const QString problem = conninfoProblem(*given); !problem.isEmpty()) {
            error = QStringLiteral("--conninfo: ") + problem;
            return std::nullopt;
        }
        return given;
    }
    const CenterConfigRead read = readCenterConfig(QDir::currentPath());
    if (!read.present) {
        error = QStringLiteral("no --conninfo, and no merkez.ini in the current folder");
        return std::nullopt;
    }
    if (!read.config) {
        error = read.error;
        return std::nullopt;
    }
    return read.config->conninfo;
}

ProgramUsage centerUsage() {
    return {QStringLiteral("varnel-center"), QString::fromUtf8(kUsage)};
}

int runCenterCli(const QStringList& arguments, const std::function<void(const QString&)>& out,
                 const std::function<void(const QString&)>& err) {
    // Returns 1 so that a caller can report and leave in one statement. It also serves as status's
    // Print, where the returned number is dropped.
    const auto failed = [&](const QString& why) {
        err(QStringLiteral("varnel-center: ") + why);
        return 1;
    };
    QString error;
    const std::optional<Command> command = parse(arguments, error);
    if (!command) {
        err(QStringLiteral("varnel-center: ") + error);
        err(usageText(centerUsage()).trimmed());
        return kWrongCallExit;
    }
    // Must precede the search for a connection string, which would demand a merkez.ini in the
    // current folder even when --dir names another.
    if (command->name == u"resend") return resend(*command, out, err);
    const std::optional<QString> conninfo = centerConninfo(command->option("--conninfo"), error);
    if (!conninfo) return failed(error);
    PgConnection db;
    if (!db.connect(*conninfo, Clock::now() + kConnectTimeout))
        return failed(QStringLiteral("cannot reach the center: ") + db.error());

    if (command->name == u"init") {
        // Options left out become empty strings or an empty list, and the tests below read these
        // as "not asked for".
        InitRequest request;
        request.station = command->option("--station").value_or(QString());
        request.exams = command->all("--exam");
        request.viewer = command->option("--viewer").value_or(QString());
        if (!initCenter(db, request, err, error)) return failed(error);
        out(QStringLiteral("varnel_sheets hazır"));
        if (!request.station.isEmpty()) {
            // For `init --station A --exam X --exam Y` the line ends up as "istasyon rolü A hazır,
            // sınavları: X, Y".
            QString line =
                QStringLiteral("istasyon rolü ") + request.station + QStringLiteral(" hazır");
            if (!request.exams.isEmpty())
                line += QStringLiteral(", sınavları: ") + request.exams.join(QStringLiteral(", "));
            out(line);
        }
        if (!request.viewer.isEmpty())
            out(QStringLiteral("izleyici rolü ") + request.viewer + QStringLiteral(" hazır"));
        return 0;
    }
    if (command->name == u"status")
        return status(db, command->option("--exam").value_or(QString()), out, failed);
    if (command->name == u"roster") return roster(db, *command, out, err);
    // Only export is left here, because parse lets no other name through. Its --exam and --data
    // are dereferenced on the strength of parse's check, so a new command must return before this
    // point.
    const QString data = *command->option("--data");
    // The separator goes on as an optional, which keeps "not given" apart from an empty one.
    const CenterExport result =
        exportExam(db, *command->option("--exam"), data, command->option("--separator"));
    if (!result.ok) return failed(result.error);
    out(QString::number(result.lines) + QStringLiteral(" satır: ") + data);
    return 0;
}

}  // namespace varnel::center
