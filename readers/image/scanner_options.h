#pragma once
// A scanner's options, found by name, and the choices the scanner source makes from what the
// scanner offers: its sheet feeder (both sides when asked), grey, 200 dpi. Every option is
// looked up afresh, its descriptor fetched before it is touched (SANE's test backend refuses an
// option whose descriptor was not fetched), because setting one may change the others.

#include <QString>
#include <QStringList>
#include <optional>

#include "image/scanner_calls.h"

namespace varnel::image {

// The value of a "source" list that feeds sheets: one side, or both when `duplex`; empty when
// the list has none.
QString feederSource(const QStringList& sources, bool duplex);
// The grey value of a "mode" list; empty when it has none.
QString greyMode(const QStringList& modes);
// The resolution nearest `dpi` (not below 150) that a resolution option allows; none when it
// allows nothing that fine.
std::optional<double> nearestResolution(const SANE_Option_Descriptor& option, double dpi);

class ScannerOptions {
  public:
    ScannerOptions(const SaneCalls& calls, SANE_Handle handle) : calls_(calls), handle_(handle) {}

    // The settable option of this name, and its number; none when the scanner has no such
    // option or it is inactive.
    std::optional<SANE_Int> find(const char* name, const SANE_Option_Descriptor** option) const;
    // A string list option's values.
    QStringList words(const char* name) const;
    // Sets an option and reads it back: true when it holds the value asked for.
    bool setString(const char* name, const QString& value);
    bool setBool(const char* name, bool value);
    // Sets a number option; the value it holds then (a scanner may round it).
    std::optional<double> setNumber(const char* name, double value);
    // A number option's value (an integer or fixed-point one).
    std::optional<double> number(const char* name) const;

  private:
    const SaneCalls& calls_;
    SANE_Handle handle_;
};

}  // namespace varnel::image
