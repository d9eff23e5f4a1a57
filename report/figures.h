#pragma once
// Numbers as the report writes them: Turkish decimal comma in the HTML, a point in the CSV.

#include <QString>
#include <optional>

namespace varnel::report {

// `places` decimals with a comma ("0,87", "-0,13"); a value that rounds to zero has no sign.
QString decimalTr(double value, int places);
// decimalTr, or "—" for a figure that cannot be computed.
QString figureTr(const std::optional<double>& value, int places);
// A score: whole numbers without decimals, others with at most two ("2", "7,5").
QString scoreTr(double value);
QString scoreC(double value);

}  // namespace varnel::report
