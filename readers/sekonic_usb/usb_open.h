#pragma once
// Opening and setting up the Sekonic reader on the USB connection.

#include <QString>

#include "device/operator.h"
#include "device/reader_library.h"
#include "sekonic_usb/omrapi.h"
#include "settings/settings.h"

namespace varnel {

// Size of the buffer handed to OMR_GetMachineName; the name is its first 16 bytes.
inline constexpr int kMachineNameBuffer = 256;
inline constexpr int kMachineNameLength = 16;

// Opens, resets and configures the reader, retrying from the start after every Yes; a No
// throws ProgramEnd. Shows and returns the machine name (Label12).
QString Usb_Open(Operator& op, const Settings& settings, const OmrApi& api);

}  // namespace varnel
