#pragma once
// varnel-center's work: init, status, export, roster and resend against the center's server
// (serve, the coordinator's page, is the program's own: center/cli/).

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "text/program_usage.h"

namespace varnel::center {

// varnel-center's name and usage.
ProgramUsage centerUsage();

// Runs one command; `out` and `err` get whole lines. Returns the exit status: 0; 1 with a
// message on `err`; 3 from status when a key was read more than once; kWrongCallExit (2)
// with the usage for a wrong call.
int runCenterCli(const QStringList& arguments, const std::function<void(const QString&)>& out,
                 const std::function<void(const QString&)>& err);

// The connection string a command uses: `given` (--conninfo), else the conninfo of
// merkez.ini in the current folder. Nothing, with `error`, when neither can be used.
std::optional<QString> centerConninfo(const std::optional<QString>& given, QString& error);

}  // namespace varnel::center
