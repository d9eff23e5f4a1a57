/*
 * Loads the reader's library under its platform file name and fills an OmrUsbApi with its
 * routines. Each pointer is resolved by its own line in the lambda; a routine added to the struct
 * without one stays nullptr.
 */
#include "nanhao/omrusb_library.h"

namespace varnel {

QString omrUsbFileName() {
#ifdef _WIN32
    return QStringLiteral("OmrUsb.dll");
#else
    return QStringLiteral("libOmrUsb.so");
#endif
}

LibraryLoad<OmrUsbApi> loadOmrUsb(const QString& programFolder) {
    return loadLibrary<OmrUsbApi>(programFolder, QStringLiteral("OmrUsb"), omrUsbFileName(),
                                  [](RoutineResolver& r, OmrUsbApi& t) {
                                      VARNEL_RESOLVE(r, t, OmrInit);
                                      VARNEL_RESOLVE(r, t, OmrS);
                                      VARNEL_RESOLVE(r, t, OmrG);
                                      VARNEL_RESOLVE(r, t, OmrGetError);
                                  });
}

}  // namespace varnel
