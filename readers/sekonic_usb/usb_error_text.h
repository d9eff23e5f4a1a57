#pragma once
// The Sekonic USB reader's status numbers worded for the operator, and the answer turned
// into what the sheet cycle does next.

#include <QString>
#include <cstdint>
#include <span>

#include "backend/error_routine.h"
#include "device/operator.h"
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

// None: no fault, or one that is passed over; GoOn: feed again (the operator's Yes, or a sheet
// fault the second tray takes unasked); Stop: the operator said No, and the open files were
// closed. The empty tray is reported to the hooks before the question.
ErrorAnswer Usb_Error_Text(Operator& op, const Settings& settings, std::int32_t status,
                           const ErrorHooks& hooks);

}  // namespace varnel
