#pragma once
// The Sekonic USB reader's status numbers worded for the operator, and the answer turned
// into what the sheet cycle does next.

#include <QString>
#include <cstdint>
#include <span>

#include "backend/reader_condition.h"
#include "settings/settings.h"

namespace varnel {

struct UsbStatusEntry {
    const char16_t* key;   // upper-case hexadecimal, no leading zeros
    const char16_t* text;  // as the operator reads it
    bool sheetFault;       // concerns the sheet in hand only
    bool backFault;        // concerns the back reading side
    bool trayEmpty;        // the input tray is empty: asked whatever the settings
};

// Every status the program words, in the reader's order.
std::span<const UsbStatusEntry> usbStatusTable();

// The lookup key of a status: 65536 -> "10000", a negative number -> eight digits.
QString usbStatusKey(std::int32_t status);

// The entry of a key, or nullptr when the table has none (keys compare as exact texts).
const UsbStatusEntry* findUsbStatus(const QString& key);

// The question's first line: the table's text, or the key + " nolu hata".
QString usbStatusText(const QString& key);

// The condition of a status for the engine to settle: no question for no fault (0) or a back
// fault on one-sided paper (passed over), nor for a sheet fault the second tray takes unasked
// (it goes on: feed again); every other status is asked, the empty tray among them.
ReaderCondition Usb_Error_Text(const Settings& settings, std::int32_t status);

}  // namespace varnel
