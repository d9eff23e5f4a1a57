#pragma once
// The routine table of OMRAPI, the Sekonic reader's library for the USB connection, resolved
// by name at run time. short = int16_t, long = int32_t.

#include <cstdint>

#include "device/library_call.h"

namespace varnel {

// Passed to OMR_GetMarks.
struct MarkReadInfo {
    std::int32_t first = 0;      // set to 0 before each feed
    std::int32_t LinesRead = 0;  // ReadingLineCount before the call, lines found after it
    std::int32_t ColumnCount = 48;
};

struct OmrApi {
    std::int32_t(VARNEL_LIBCALL* OMR_OpenDeviceUSB)() = nullptr;
    std::int32_t(VARNEL_LIBCALL* OMR_Reset)() = nullptr;
    std::int16_t(VARNEL_LIBCALL* OMR_SetReadingMethod)(std::int16_t, std::int16_t) = nullptr;
    std::int32_t(VARNEL_LIBCALL* OMR_SetNumberOfColumnsToRead)(std::int16_t) = nullptr;
    std::int16_t(VARNEL_LIBCALL* OMR_SetBackSensorUnit)(std::int16_t*) = nullptr;
    std::int32_t(VARNEL_LIBCALL* OMR_SetPrintPosition)(std::int16_t) = nullptr;
    std::int32_t(VARNEL_LIBCALL* OMR_SetPrintAngle)(std::int32_t) = nullptr;
    std::int32_t(VARNEL_LIBCALL* OMR_SetPrintFontSize)(std::int16_t) = nullptr;
    std::int32_t(VARNEL_LIBCALL* OMR_SetPrintFontPitch)(std::int16_t) = nullptr;
    std::int32_t(VARNEL_LIBCALL* OMR_SetPrinterMode)(std::int16_t) = nullptr;
    std::int16_t(VARNEL_LIBCALL* OMR_GetMachineName)(char*) = nullptr;
    std::int32_t(VARNEL_LIBCALL* OMR_GetDeviceInfo)() = nullptr;
    std::int32_t(VARNEL_LIBCALL* OMR_FeedSheet)() = nullptr;
    std::int32_t(VARNEL_LIBCALL* OMR_GetStatus)() = nullptr;
    std::int16_t(VARNEL_LIBCALL* OMR_GetMarks)(std::int16_t side, MarkReadInfo*,
                                               std::uint8_t*) = nullptr;
    std::int16_t(VARNEL_LIBCALL* OMR_EjectSheet)(std::int16_t tray) = nullptr;
    std::int32_t(VARNEL_LIBCALL* OMR_SetPrintString)(std::int16_t line, const char*) = nullptr;
    std::int32_t(VARNEL_LIBCALL* OMR_SetPrintOrder)(std::int16_t, std::int16_t,
                                                    std::int16_t) = nullptr;
};

}  // namespace varnel
