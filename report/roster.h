#pragma once
// The class list: who should have sat the exam, with their names and classes, read from a
// CSV file that names its columns in its first line.

#include <QString>
#include <QStringList>
#include <vector>

namespace varnel::report {

struct RosterEntry {
    int line = 0;  // in the file, from 1
    QString number, name, klass;
    QStringList extras;  // the other columns, in the order of Roster::extraHeaders
};

struct Roster {
    QString file;
    QString numberHeader;      // the column the numbers came from
    QStringList extraHeaders;  // the columns that are neither number, name nor class
    std::vector<RosterEntry> entries;
};

// Reads a class list (UTF-8 or 1254, ';', ',' or tab between fields). The columns are found
// by their header: the number ("Numara", "Öğrenci No", "No"...), the name ("Adı Soyadı",
// "Ad Soyad", "İsim", or "Adı" and "Soyadı" apart) and the class ("Sınıf", "Şube", both
// joined with "-" when apart), whatever their case. Throws ReportError for a list without a
// number column, a line without a number and a number listed twice.
Roster readRoster(const QString& path);

// The text a student number is matched on: blanks around it dropped, and the leading
// zeros of a number of digits only, so "0042" on a sheet is "42" on the list.
QString matchKey(QStringView number);

}  // namespace varnel::report
