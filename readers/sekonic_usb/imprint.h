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

// Hands the reader its three lines and counts the sheet in PrintCount, when imprinting is on.
void imprintSheet(const Settings& settings, const OmrApi& api, qint64& PrintCount);

}  // namespace varnel
