#pragma once
// What a refusal of the center means for a row, in the operator's words.

#include <QString>

namespace varnel::center {

// The server refused the row itself (its rights or the row's values), not the statement or
// the moment: sending it again unchanged is refused again.
bool refusesTheRow(const QString& sqlState);

// Why the center refused a row of `exam` from `station`: what to mend, then the server's own
// words.
QString refusalText(const QString& exam, const QString& station, const QString& sqlState,
                    const QString& serverMessage);

}  // namespace varnel::center
