#pragma once
// Opening and setting up the Sekonic reader on the USB connection.

#include <QString>

#include "backend/reader_condition.h"
#include "device/operator.h"
#include "device/reader_library.h"
#include "sekonic_usb/omrapi.h"
#include "settings/settings.h"

namespace varnel {

// Size of the buffer handed to OMR_GetMachineName; the name is its first 16 bytes.
inline constexpr int kMachineNameBuffer = 256;
inline constexpr int kMachineNameLength = 16;

// Opens, resets and configures the reader; a step that fails is put to the engine's routine
// (`answer`), whose Yes retries from the start and whose No ends the program. Shows and returns
// the machine name (Label12).
QString Usb_Open(Operator& op, const ConditionRoutine& answer, const Settings& settings,
                 const OmrApi& api);

}  // namespace varnel
