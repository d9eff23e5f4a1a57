#pragma once
// Names compared as a person reads them, whatever their case and Turkish letters.

#include <QString>
#include <QStringView>

namespace varnel::report {

// Turkish letters folded to ASCII ("İ", "I" and "ı" to "i"), lower case, anything between
// words (blanks, ".", "/", "-") made one blank: "ÖĞRENCİ NO." is "ogrenci no".
QString foldedName(QStringView text);

}  // namespace varnel::report
