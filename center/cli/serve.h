#pragma once
// varnel-center serve: the coordinator's page of an exam, in the browser, from a role that
// can read the center and never write to it.

#include <QString>
#include <QStringList>
#include <functional>

namespace varnel::center {

// `arguments` are those after "serve". Runs until the program is ended; the exit status.
int runServe(const QStringList& arguments, const std::function<void(const QString&)>& out,
             const std::function<void(const QString&)>& err);

}  // namespace varnel::center
