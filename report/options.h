#pragma once
// The command line of varnel-report.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace varnel::report {

// The discrimination figures a question row of the page can show.
enum class Discrimination {
    ItemTotal,   // point-biserial with the score the question is part of
    ItemRest,    // point-biserial with that score less the question
    UpperLower,  // share right in the upper 27 % less that in the lower 27 %
};

struct ReportOptions {
    QString form, data, key, out, csv;
    std::optional<QStringList> score;  // field names; nothing: the answer windows
    QString id, name, booklet;         // field names; empty: none given
    QString classField;                // a form field that holds the class
    double points = 1;
    std::optional<QString> separator;  // given with --separator
    QString settings;                  // a "sekonic.ini" to take the separator from
    int net = 0;                       // wrong answers that cancel a right one; 0: no net
    QString tests;                     // "Türkçe:1-40,Matematik:41-80" or field names
    QString roster;                    // the class list
    bool byClass = false;
    QString itemsCsv, xlsx, slips;
    QString bookletDefault;  // the booklet of a sheet whose booklet is blank or multiple
    bool skipUnknownBooklet = false;
    std::vector<Discrimination> discrimination{Discrimination::ItemTotal};
};

struct ParsedArguments {
    std::optional<ReportOptions> options;
    QString error;  // why the command line is refused
};

// Reads the arguments after the program's name (--help and --version are answered before,
// by text/program_usage.h).
ParsedArguments parseArguments(const QStringList& args);

QString usageText();

}  // namespace varnel::report
