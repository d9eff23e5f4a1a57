#pragma once
// Comma-separated text both ways: the fields the report writes, and the records of a class
// list another program wrote.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace varnel::report {

// A text field as the report's CSV files write it: quoted when it holds a comma, a quote, a
// line end or blanks around it; a text a spreadsheet would take for a formula (it begins
// with "=", "+", "-", "@", a tab or a CR) gets a "'" in front, so that it shows as text.
// Numbers the report writes itself are not text fields and go out as they are.
QString csvText(QStringView text);

// Appends the fields as one CSV line, CR LF at the end. The fields are written as given:
// each is already a number or went through csvText.
void appendCsvLine(QString& out, const QStringList& fields);

// The delimiter of a class list: ';' (the Turkish spreadsheets' own), ',' or a tab, the one
// found most often in its first line outside quotes; ',' when none is.
QChar csvDelimiter(QStringView firstLine);

// The records of CSV text: fields split at `delimiter`, quotes ("..." with "" for a quote)
// kept together across delimiters and line ends, records ended by CR LF, CR or LF.
struct CsvRecord {
    int line = 0;  // of the record's first line in the text, from 1
    QStringList fields;
};
std::vector<CsvRecord> csvRecords(QStringView text, QChar delimiter);

}  // namespace varnel::report
