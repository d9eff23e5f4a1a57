#pragma once
// varnel-center's work: init, status and export against the center's server.

#include <QString>
#include <QStringList>
#include <functional>

namespace varnel::center {

// Runs one command; `out` and `err` get whole lines. Returns the exit status: 0, or 1 with a
// message on `err`.
int runCenterCli(const QStringList& arguments, const std::function<void(const QString&)>& out,
                 const std::function<void(const QString&)>& err);

}  // namespace varnel::center
