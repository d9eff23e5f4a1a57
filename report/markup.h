#pragma once
// Text put into the report's XHTML-compatible markup.

#include <QString>
#include <QStringView>

namespace varnel::report {

// Appends `text` with &, <, > and " escaped; control characters, which XML does not allow,
// become U+FFFD.
void appendEscaped(QString& out, QStringView text);
QString escaped(QStringView text);

}  // namespace varnel::report
