#pragma once
// A class list as a coordinator keeps it: a CSV file (Windows-1254 or UTF-8, told apart by
// its bytes; ";", "," or a tab between fields, told by the header) whose header names the
// columns: the student's number, name, class ("sınıf", "şube") and room ("salon"), and any
// more. The center loads it with `varnel-center roster`; a station without a center reads it
// from "liste.csv" in its program folder.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace varnel::center {

inline const QString kRosterFileName = QStringLiteral("liste.csv");

struct RosterEntry {
    QString number;    // as the list writes it, blanks cut
    QString matchKey;  // what a key window's text is compared by (rosterMatchKey)
    QString name;
    QString className;  // the class and the şube, "9/A" when the list has both
    QString room;
    QStringList extra;  // the values of the columns beyond these, in the list's order
};

struct Roster {
    QStringList extraColumns;  // the header's names of those columns
    std::vector<RosterEntry> entries;
};

struct RosterRead {
    std::optional<Roster> roster;
    QStringList problems;  // in Turkish, with line numbers, when the list cannot be used
};

RosterRead parseRoster(const QByteArray& bytes);
// The file's problems are named by its path.
RosterRead readRosterFile(const QString& path);

// A number as lists and key windows are compared: blanks around it cut, and for a number of
// digits only its leading zeros too (a spreadsheet drops them; a key window keeps them). The
// center's varnel_match_key() is the same rule.
QString rosterMatchKey(const QString& number);

}  // namespace varnel::center
