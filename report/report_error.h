#pragma once
// A reason the report cannot be made, worded for the user (Turkish, names the file, the line
// or the field at fault).

#include <QString>

namespace varnel::report {

struct ReportError {
    QString message;
};

}  // namespace varnel::report
