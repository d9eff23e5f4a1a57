/*
 * Turns the argument list into ReportOptions, or into a help request or a refusal. One loop pairs
 * option names with values, then the checks that need the whole list run: the required files, and
 * the two options that exclude each other. parsed.options is set at the very end, so a caller
 * finds it empty after help or a refusal.
 */
#include "report/options.h"

#include <cmath>

namespace varnel::report {

QString usageText() {
    return QStringLiteral(
        "Kullanım: varnel-report --form F.fmt --data VERİ.dat --key ANAHTAR.dat\n"
        "          [--score \"ALAN,ALAN...\"] [--id ALAN] [--name ALAN] [--booklet ALAN]\n"
        "          [--points N] [--separator S | --settings sekonic.ini]\n"
        "          --out RAPOR.html [--csv PUANLAR.csv]\n");
}

ParsedArguments parseArguments(const QStringList& args) {
    ParsedArguments parsed;
    ReportOptions o;
    const auto refuse = [&](const QString& why) {
        parsed.error = why;
        return parsed;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == u"--help" || arg == u"-h") {
            parsed.help = true;
            return parsed;
        }
        // Stays null for the three options whose value is converted or kept as an optional below.
        QString* text = nullptr;
        if (arg == u"--form")
            text = &o.form;
        else if (arg == u"--data")
            text = &o.data;
        else if (arg == u"--key")
            text = &o.key;
        else if (arg == u"--out")
            text = &o.out;
        else if (arg == u"--csv")
            text = &o.csv;
        else if (arg == u"--id")
            text = &o.id;
        else if (arg == u"--name")
            text = &o.name;
        else if (arg == u"--booklet")
            text = &o.booklet;
        else if (arg == u"--settings")
            text = &o.settings;
        else if (arg != u"--score" && arg != u"--points" && arg != u"--separator")
            return refuse(QStringLiteral("bilinmeyen seçenek: %1").arg(arg));
        // The next argument is taken as the value whatever it looks like: "--out --csv" names a
        // file "--csv".
        if (i + 1 >= args.size()) return refuse(QStringLiteral("%1 bir değer ister").arg(arg));
        const QString value = args[++i];
        if (text) {
            *text = value;
        } else if (arg == u"--score") {
            QStringList names;
            for (const QString& name : value.split(u','))
                if (!name.trimmed().isEmpty()) names << name.trimmed();
            if (names.isEmpty()) return refuse(QStringLiteral("--score en az bir alan adı ister"));
            o.score = names;
        } else if (arg == u"--points") {
            bool ok = false;
            // A decimal comma is accepted: "2,5" gives 2.5. "1.234,5" becomes "1.234.5" and is
            // refused.
            o.points = QString(value).replace(u',', u'.').toDouble(&ok);
            if (!ok || !std::isfinite(o.points) || o.points <= 0)
                return refuse(
                    QStringLiteral("--points sıfırdan büyük bir sayı ister: %1").arg(value));
        } else {
            o.separator = value;
        }
    }
    // An empty value counts as not given, and the first one missing in this order is the one
    // named.
    for (const auto& [value, name] : {std::pair{&o.form, "--form"}, std::pair{&o.data, "--data"},
                                      std::pair{&o.key, "--key"}, std::pair{&o.out, "--out"}})
        if (value->isEmpty())
            return refuse(QStringLiteral("%1 verilmedi").arg(QLatin1StringView(name)));
    // An empty --separator still counts as given here, since the optional holds a value.
    if (o.separator && !o.settings.isEmpty())
        return refuse(QStringLiteral("--separator ile --settings birlikte verilemez"));
    parsed.options = o;
    return parsed;
}

}  // namespace varnel::report
