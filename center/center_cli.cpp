#include "center/center_cli.h"

#include <QDir>
#include <map>
#include <optional>

#include "center/center_config.h"
#include "center/center_export.h"
#include "center/center_schema.h"
#include "center/pg_connection.h"
#include "text/program_usage.h"

namespace varnel::center {

namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(10);

const char kUsage[] =
    "Kullanım: varnel-center init [--station AD] [--conninfo CONNINFO]\n"
    "          varnel-center status [--exam SINAV] [--conninfo CONNINFO]\n"
    "          varnel-center export --exam SINAV --data DOSYA [--separator S]\n"
    "                               [--conninfo CONNINFO]\n"
    "Sonuç merkezini PostgreSQL üzerinde kurar (init), istasyonların gönderdiklerini sayar\n"
    "(status) ve bir sınavın satırlarını veri dosyasına yazar (export). --conninfo\n"
    "verilmezse bulunulan klasördeki merkez.ini'nin conninfo'su kullanılır.\n";

struct Command {
    QString name;
    std::map<QString, QString> options;
};

std::optional<Command> parse(const QStringList& arguments, QString& error) {
    if (arguments.isEmpty()) {
        error = QStringLiteral("no command");
        return std::nullopt;
    }
    Command c;
    c.name = arguments.first();
    QStringList allowed;
    if (c.name == u"init")
        allowed = {QStringLiteral("--station")};
    else if (c.name == u"status")
        allowed = {QStringLiteral("--exam")};
    else if (c.name == u"export")
        allowed = {QStringLiteral("--exam"), QStringLiteral("--data"),
                   QStringLiteral("--separator")};
    else {
        error = QStringLiteral("unknown command: ") + c.name;
        return std::nullopt;
    }
    allowed << QStringLiteral("--conninfo");
    for (qsizetype k = 1; k < arguments.size(); ++k) {
        const QString& a = arguments[k];
        if (!allowed.contains(a)) {
            error = QStringLiteral("unknown argument for ") + c.name + QStringLiteral(": ") + a;
            return std::nullopt;
        }
        if (k + 1 >= arguments.size()) {
            error = a + QStringLiteral(" needs a value");
            return std::nullopt;
        }
        c.options[a] = arguments[++k];
    }
    if (c.name == u"export" && (!c.options.count(QStringLiteral("--exam")) ||
                                !c.options.count(QStringLiteral("--data")))) {
        error = QStringLiteral("export needs --exam and --data");
        return std::nullopt;
    }
    if (c.options.count(QStringLiteral("--station")) &&
        c.options[QStringLiteral("--station")].isEmpty()) {
        error = QStringLiteral("--station needs a name");
        return std::nullopt;
    }
    return c;
}

std::optional<QString> conninfoOf(const Command& c, QString& error) {
    if (const auto it = c.options.find(QStringLiteral("--conninfo")); it != c.options.end()) {
        if (const QString problem = conninfoProblem(it->second); !problem.isEmpty()) {
            error = QStringLiteral("--conninfo: ") + problem;
            return std::nullopt;
        }
        return it->second;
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

}  // namespace

ProgramUsage centerUsage() {
    return {QStringLiteral("varnel-center"), QString::fromUtf8(kUsage)};
}

int runCenterCli(const QStringList& arguments, const std::function<void(const QString&)>& out,
                 const std::function<void(const QString&)>& err) {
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
    const std::optional<QString> conninfo = conninfoOf(*command, error);
    if (!conninfo) return failed(error);
    PgConnection db;
    if (!db.connect(*conninfo, Clock::now() + kConnectTimeout))
        return failed(QStringLiteral("cannot reach the center: ") + db.error());

    const auto option = [&](const char* name) {
        const auto it = command->options.find(QString::fromLatin1(name));
        return it == command->options.end() ? std::optional<QString>() : it->second;
    };
    if (command->name == u"init") {
        const QString station = option("--station").value_or(QString());
        QStringList notes;
        if (!initCenter(db, station, notes, error)) return failed(error);
        for (const QString& note : notes) err(note);
        out(QStringLiteral("varnel_sheets hazır"));
        if (!station.isEmpty())
            out(QStringLiteral("istasyon rolü ") + station + QStringLiteral(" hazır"));
        return 0;
    }
    if (command->name == u"status") {
        const std::optional<QStringList> lines =
            centerStatus(db, option("--exam").value_or(QString()), error);
        if (!lines) return failed(error);
        for (const QString& line : *lines) out(line);
        return 0;
    }
    const QString data = *option("--data");
    const CenterExport result = exportExam(db, *option("--exam"), data, option("--separator"));
    if (!result.ok) return failed(result.error);
    out(QString::number(result.lines) + QStringLiteral(" satır: ") + data);
    return 0;
}

}  // namespace varnel::center
