/*
 * Turns the argument list into a ReportOptions, or into a Turkish message that says why it is
 * refused, and holds the usage text. The list is walked once from left to right: switches set a
 * flag, plain text options store their value through a shared pointer, and the rest are converted
 * and checked in branches of their own. Rules that tie options together wait until the walk is
 * over, so the order on the command line does not matter to them. A repeated option overwrites its
 * earlier value.
 */
#include "report/options.h"

#include <algorithm>
#include <cmath>

namespace varnel::report {

QString usageText() {
    return QStringLiteral(
        "Kullanım: varnel-report --form F.fmt --data VERİ.dat --key ANAHTAR.dat\n"
        "          [--score \"ALAN,ALAN...\"] [--id ALAN] [--name ALAN] [--booklet ALAN]\n"
        "          [--class ALAN] [--points N] [--net 3|4|5] [--tests \"AD:1-40,AD:41-80\"]\n"
        "          [--roster LİSTE.csv] [--by-class] [--discrimination total,rest,ul27]\n"
        "          [--booklet-default HARF] [--skip-unknown-booklet]\n"
        "          [--separator S | --settings sekonic.ini]\n"
        "          --out RAPOR.html [--csv PUANLAR.csv] [--items-csv SORULAR.csv]\n"
        "          [--xlsx RAPOR.xlsx] [--slips KARNELER.pdf]\n");
}

namespace {

// Keeps the kinds in the order given and drops repeats: "rest,total,rest" gives ItemRest,
// ItemTotal. One unknown word refuses the whole value, and so does an empty one, as in "total,".
std::optional<std::vector<Discrimination>> discriminationsOf(const QString& value) {
    std::vector<Discrimination> kinds;
    for (const QString& part : value.split(u',')) {
        const QString word = part.trimmed();
        if (word == u"all") {
            // Replaces what was collected, so "ul27,all" comes out in this order and not with
            // UpperLower first.
            kinds = {Discrimination::ItemTotal, Discrimination::ItemRest,
                     Discrimination::UpperLower};
            continue;
        }
        Discrimination kind;
        if (word == u"total")
            kind = Discrimination::ItemTotal;
        else if (word == u"rest")
            kind = Discrimination::ItemRest;
        else if (word == u"ul27")
            kind = Discrimination::UpperLower;
        else
            return std::nullopt;
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
    }
    if (kinds.empty()) return std::nullopt;
    return kinds;
}

}  // namespace

ParsedArguments parseArguments(const QStringList& args) {
    ParsedArguments parsed;
    ReportOptions o;
    // Leaves parsed.options empty, which is how a refusal differs from success.
    const auto refuse = [&](const QString& why) {
        parsed.error = why;
        return parsed;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == u"--by-class") {
            o.byClass = true;
            continue;
        }
        if (arg == u"--skip-unknown-booklet") {
            o.skipUnknownBooklet = true;
            continue;
        }
        // Stays null for an option whose value needs more than a blank check. An unknown name is
        // refused before its value is looked for. The last branch below stores whatever is left as
        // the separator, so a name added to the exclusion list needs a branch of its own.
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
        else if (arg == u"--class")
            text = &o.classField;
        else if (arg == u"--settings")
            text = &o.settings;
        else if (arg == u"--tests")
            text = &o.tests;
        else if (arg == u"--roster")
            text = &o.roster;
        else if (arg == u"--items-csv")
            text = &o.itemsCsv;
        else if (arg == u"--xlsx")
            text = &o.xlsx;
        else if (arg == u"--slips")
            text = &o.slips;
        else if (arg != u"--score" && arg != u"--points" && arg != u"--separator" &&
                 arg != u"--net" && arg != u"--booklet-default" && arg != u"--discrimination")
            return refuse(QStringLiteral("bilinmeyen seçenek: %1").arg(arg));
        if (i + 1 >= args.size()) return refuse(QStringLiteral("%1 bir değer ister").arg(arg));
        // The next argument is the value whatever it looks like, so a separator may begin with
        // dashes. Stepping `i` keeps the loop from reading it as an option.
        const QString value = args[++i];
        if (text) {
            if (value.trimmed().isEmpty()) return refuse(QStringLiteral("%1 boş olamaz").arg(arg));
            *text = value;
        } else if (arg == u"--score") {
            // Empty names are skipped: "A,,B" gives A and B. o.score is set only with at least one
            // name, because an unset one means the answer windows.
            QStringList names;
            for (const QString& name : value.split(u','))
                if (!name.trimmed().isEmpty()) names << name.trimmed();
            if (names.isEmpty()) return refuse(QStringLiteral("--score en az bir alan adı ister"));
            o.score = names;
        } else if (arg == u"--points") {
            bool ok = false;
            o.points = QString(value).replace(u',', u'.').toDouble(&ok);
            if (!ok || !std::isfinite(o.points) || o.points <= 0)
                return refuse(
                    QStringLiteral("--points sıfırdan büyük bir sayı ister: %1").arg(value));
        } else if (arg == u"--net") {
            bool ok = false;
            // A typed 0 is refused, so 0 in o.net means the option was left out.
            o.net = value.trimmed().toInt(&ok);
            if (!ok || o.net < 2 || o.net > 10)
                return refuse(QStringLiteral("--net kaç yanlışın bir doğruyu götürdüğünü ister "
                                             "(2 ile 10 arası, çoğunlukla 3, 4 ya da 5): %1")
                                  .arg(value));
        } else if (arg == u"--booklet-default") {
            o.bookletDefault = value.trimmed();
            if (o.bookletDefault.isEmpty())
                return refuse(QStringLiteral("--booklet-default bir kitapçık harfi ister"));
        } else if (arg == u"--discrimination") {
            const auto kinds = discriminationsOf(value);
            if (!kinds)
                return refuse(QStringLiteral("--discrimination total, rest, ul27 ya da all "
                                             "ister (virgülle birkaçı): %1")
                                  .arg(value));
            o.discrimination = *kinds;
        } else {
            o.separator = value;
        }
    }
    // Empty is enough to tell a missing option, since a blank value was refused above. The first
    // one missing in this order is named.
    for (const auto& [value, name] : {std::pair{&o.form, "--form"}, std::pair{&o.data, "--data"},
                                      std::pair{&o.key, "--key"}, std::pair{&o.out, "--out"}})
        if (value->isEmpty())
            return refuse(QStringLiteral("%1 verilmedi").arg(QLatin1StringView(name)));
    // Tests whether --separator was given, not its text, so even an empty one clashes with
    // --settings.
    if (o.separator && !o.settings.isEmpty())
        return refuse(QStringLiteral("--separator ile --settings birlikte verilemez"));
    if (o.byClass && o.roster.isEmpty() && o.classField.isEmpty())
        return refuse(QStringLiteral(
            "--by-class öğrencilerin sınıfını ister: --roster LİSTE.csv ya da --class ALAN"));
    parsed.options = o;
    return parsed;
}

}  // namespace varnel::report
