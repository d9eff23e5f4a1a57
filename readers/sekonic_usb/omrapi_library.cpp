/*
 * Names the OMRAPI library file for the platform and fills an OmrApi table with its routines.
 * loadLibrary does the loading; the function passed to it lists what has to be resolved.
 */
#include "sekonic_usb/omrapi_library.h"

namespace varnel {

QString omrApiFileName() {
#ifdef _WIN32
    // _WIN32 is defined for 64-bit Windows builds too, so both use this name.
    return QStringLiteral("OMRAPI.dll");
#else
    return QStringLiteral("libOMRAPI.so");
#endif
}

// The result holds either the table or a message for the operator, and callers test it before they
// use the table.
LibraryLoad<OmrApi> loadOmrApi(const QString& programFolder) {
    return loadLibrary<OmrApi>(programFolder, QStringLiteral("OMRAPI"), omrApiFileName(),
                               [](RoutineResolver& r, OmrApi& t) {
                                   // Covers each member of OmrApi. Routines are found by name, so
                                   // a member must be spelled like the library's routine, and a
                                   // new member needs its own line here or its pointer stays null.
                                   VARNEL_RESOLVE(r, t, OMR_OpenDeviceUSB);
                                   VARNEL_RESOLVE(r, t, OMR_Reset);
                                   VARNEL_RESOLVE(r, t, OMR_SetReadingMethod);
                                   VARNEL_RESOLVE(r, t, OMR_SetNumberOfColumnsToRead);
                                   VARNEL_RESOLVE(r, t, OMR_SetBackSensorUnit);
                                   VARNEL_RESOLVE(r, t, OMR_SetPrintPosition);
                                   VARNEL_RESOLVE(r, t, OMR_SetPrintAngle);
                                   VARNEL_RESOLVE(r, t, OMR_SetPrintFontSize);
                                   VARNEL_RESOLVE(r, t, OMR_SetPrintFontPitch);
                                   VARNEL_RESOLVE(r, t, OMR_SetPrinterMode);
                                   VARNEL_RESOLVE(r, t, OMR_GetMachineName);
                                   VARNEL_RESOLVE(r, t, OMR_GetDeviceInfo);
                                   VARNEL_RESOLVE(r, t, OMR_FeedSheet);
                                   VARNEL_RESOLVE(r, t, OMR_GetStatus);
                                   VARNEL_RESOLVE(r, t, OMR_GetMarks);
                                   VARNEL_RESOLVE(r, t, OMR_EjectSheet);
                                   VARNEL_RESOLVE(r, t, OMR_SetPrintString);
                                   VARNEL_RESOLVE(r, t, OMR_SetPrintOrder);
                               });
}

}  // namespace varnel
