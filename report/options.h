#pragma once
// The command line of varnel-report.

#include <QString>
#include <QStringList>
#include <optional>

namespace varnel::report {

struct ReportOptions {
    QString form, data, key, out, csv;
    std::optional<QStringList> score;  // field names; nothing: the answer windows
    QString id, name, booklet;         // field names; empty: none given
    double points = 1;
    std::optional<QString> separator;  // given with --separator
    QString settings;                  // a "sekonic.ini" to take the separator from
};

struct ParsedArguments {
    std::optional<ReportOptions> options;
    bool help = false;
    QString error;  // why the command line is refused
};

// Reads the arguments after the program's name.
ParsedArguments parseArguments(const QStringList& args);

QString usageText();

}  // namespace varnel::report
