#pragma once
// Loading OmrUsb, the Nanhao reader's library, from the program folder or the system.

#include <QString>

#include "device/reader_library.h"
#include "nanhao/omrusb.h"

namespace varnel {

// "libOmrUsb.so" / "OmrUsb.dll".
QString omrUsbFileName();

LibraryLoad<OmrUsbApi> loadOmrUsb(const QString& programFolder);

}  // namespace varnel
