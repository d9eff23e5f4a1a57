#pragma once
// Rows an earlier batch left in the results tables (it was killed, ended at once, or a reader
// condition ended it before "Çı&kış"): where they go and what the operator is told.

#include <QString>

#include "batch/results_db.h"
#include "settings/settings.h"

namespace varnel {

struct ProgramState;

// The question after the rows could not reach their own data file, and the title of the
// open-file dialog that follows a Yes.
inline const QString kOtherFileQuestion =
    QStringLiteral("Bu kağıtlar başka bir dosyaya yazılsın mı?");
inline const QString kOtherFileTitle = QStringLiteral("Kalan Kağıtlar İçin Dosya Aç");

// The export of the rows to the file their batch recorded, name and all, by the current
// separator settings.
ExportOptions leftRowsOptions(const Settings& settings, const BatchInfo& info);

// "Önceki okumadan kalan N kağıt X dosyasına yazıldı." and, when some of them were stored but
// never reached a tray, how many and which was the last: that sheet may still be in the reader.
QString leftRowsWritten(const ExportResult& result, const UntrayedSheets& untrayed);

// What the operator is told of the sheets at the trays: stored sheets never put in a tray (or
// whose tray is not known) and a sheet read but never stored; empty when there is nothing.
// `ofRows`: it follows the sentence about the rows written ("Bunlardan ..."), else it stands
// alone.
QString trayWarning(const UntrayedSheets& untrayed, bool ofRows);

// Before rows left over are written (or found gone): the warning about the trays, kept in the
// database until the operator has seen it (trayWarningSeen), so that a start ended while it
// is shown shows it again.
UntrayedSheets heldTrayWarning(ResultsDb& db);
void trayWarningSeen(ResultsDb& db);

// After the rows could not be written to their own file (the operator has been told why):
// asks whether to write them to another file, and does so. True when they were written.
bool leftRowsElsewhere(ProgramState& state, const BatchInfo& info);

}  // namespace varnel
