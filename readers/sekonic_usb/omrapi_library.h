#pragma once
// Loading OMRAPI, the Sekonic reader's USB library, from the program folder or the system.

#include <QString>

#include "device/reader_library.h"
#include "sekonic_usb/omrapi.h"

namespace varnel {

// "libOMRAPI.so" / "OMRAPI.dll".
QString omrApiFileName();

LibraryLoad<OmrApi> loadOmrApi(const QString& programFolder);

}  // namespace varnel
