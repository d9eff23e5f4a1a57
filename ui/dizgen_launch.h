#pragma once
// Where "Formlar" finds the form designer Dizgen: in the program folder first, then beside
// the reading program's own executable (an installed "dizgen" beside "varnel").

#include <QString>

namespace varnel {

// The designer's file name on this platform.
QString dizgenFileName();

// The program to start, whatever the case of its name; empty when neither folder has it.
QString findDizgen(const QString& programDir, const QString& executableDir);

}  // namespace varnel
