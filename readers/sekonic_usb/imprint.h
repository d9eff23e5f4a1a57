#pragma once
// Printing the running number, "Okundu" and the date and time on each checked sheet.

#include <QString>
#include <array>

#include "sekonic_usb/omrapi.h"
#include "settings/settings.h"

namespace varnel {

inline constexpr int kPrintLineWidth = 42;

// Line 1 for the choices "Sıra No", "Okundu", "Tarih && Saat"; dateTime is the blank-joined
// date and time text.
QString imprintLine(qint64 PrintCount, const std::array<int, 3>& choices, const QString& dateTime);

// Hands the reader its three lines, the running number PrintCount among them, when imprinting
// is on; true when the sheet was imprinted.
bool imprintSheet(const Settings& settings, const OmrApi& api, qint64 PrintCount);

}  // namespace varnel
