#pragma once
// varnel-center's work: init, status and export against the center's server.

#include <QString>
#include <QStringList>
#include <functional>

#include "text/program_usage.h"

namespace varnel::center {

// varnel-center's name and usage.
ProgramUsage centerUsage();

// Runs one command; `out` and `err` get whole lines. Returns the exit status: 0, 1 with a
// message on `err`, or kWrongCallExit (2) with the usage for a wrong call.
int runCenterCli(const QStringList& arguments, const std::function<void(const QString&)>& out,
                 const std::function<void(const QString&)>& err);

}  // namespace varnel::center
