// The OMRAPI routine names with C linkage, each handed to the one simulated reader of this
// process. The reader starts at the first call, in the current folder (the program folder).

#include <QDir>

#include "sekonic_usb/omrapi.h"
#include "sim/omrapi_reader.h"

#ifdef _WIN32
// C linkage keeps the names unmangled, so a program can look each one up by its plain routine
// name.
#define VARNEL_EXPORT extern "C" __declspec(dllexport)
#else
#define VARNEL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// The static is built by whichever routine is called first and lives until the process ends, so
// its call counts and the sheet in hand carry over between routines. The folder is fixed at that
// moment: a later change of the current folder moves neither the deck nor the log.
varnel::sim::OmrapiReader& reader() {
    static varnel::sim::OmrapiReader instance(QDir::currentPath());
    return instance;
}

}  // namespace

using varnel::MarkReadInfo;

VARNEL_EXPORT std::int32_t VARNEL_LIBCALL OMR_OpenDeviceUSB() {
    return reader().openDeviceUsb();
}
VARNEL_EXPORT std::int32_t VARNEL_LIBCALL OMR_Reset() {
    return reader().reset();
}
VARNEL_EXPORT std::int16_t VARNEL_LIBCALL OMR_SetReadingMethod(std::int16_t method,
                                                               std::int16_t option) {
    return reader().setReadingMethod(method, option);
}
VARNEL_EXPORT std::int32_t VARNEL_LIBCALL OMR_SetNumberOfColumnsToRead(std::int16_t columns) {
    return reader().setNumberOfColumnsToRead(columns);
}
VARNEL_EXPORT std::int16_t VARNEL_LIBCALL OMR_SetBackSensorUnit(std::int16_t* on) {
    return reader().setBackSensorUnit(on);
}
VARNEL_EXPORT std::int32_t VARNEL_LIBCALL OMR_SetPrintPosition(std::int16_t mm) {
    return reader().setPrintPosition(mm);
}
VARNEL_EXPORT std::int32_t VARNEL_LIBCALL OMR_SetPrintAngle(std::int32_t angle) {
    return reader().setPrintAngle(angle);
}
VARNEL_EXPORT std::int32_t VARNEL_LIBCALL OMR_SetPrintFontSize(std::int16_t size) {
    return reader().setPrintFontSize(size);
}
VARNEL_EXPORT std::int32_t VARNEL_LIBCALL OMR_SetPrintFontPitch(std::int16_t pitch) {
    return reader().setPrintFontPitch(pitch);
}
VARNEL_EXPORT std::int32_t VARNEL_LIBCALL OMR_SetPrinterMode(std::int16_t mode) {
    return reader().setPrinterMode(mode);
}
// The buffer needs room for 16 bytes, and the caller must not expect a terminator after them.
VARNEL_EXPORT std::int16_t VARNEL_LIBCALL OMR_GetMachineName(char* buffer) {
    return reader().getMachineName(buffer);
}
VARNEL_EXPORT std::int32_t VARNEL_LIBCALL OMR_GetDeviceInfo() {
    return reader().getDeviceInfo();
}
// A 1 means that a sheet went in, even one that jammed; the fault shows in OMR_GetStatus.
VARNEL_EXPORT std::int32_t VARNEL_LIBCALL OMR_FeedSheet() {
    return reader().feedSheet();
}
VARNEL_EXPORT std::int32_t VARNEL_LIBCALL OMR_GetStatus() {
    return reader().getStatus();
}
VARNEL_EXPORT std::int16_t VARNEL_LIBCALL OMR_GetMarks(std::int16_t side, MarkReadInfo* info,
                                                       std::uint8_t* marks) {
    // The caller shares this struct across the library boundary, so the build stops if padding or
    // a changed field makes it differ in size from three 32-bit integers.
    static_assert(sizeof(MarkReadInfo) == 3 * sizeof(std::int32_t));
    return reader().getMarks(side, info, marks);
}
#ifndef VARNEL_SIM_WITHOUT_EJECT
// Built with VARNEL_SIM_WITHOUT_EJECT, the library lacks this name altogether, so a program that
// looks it up finds nothing.
VARNEL_EXPORT std::int16_t VARNEL_LIBCALL OMR_EjectSheet(std::int16_t tray) {
    return reader().ejectSheet(tray);
}
#endif
VARNEL_EXPORT std::int32_t VARNEL_LIBCALL OMR_SetPrintString(std::int16_t line, const char* text) {
    return reader().setPrintString(line, text);
}
VARNEL_EXPORT std::int32_t VARNEL_LIBCALL OMR_SetPrintOrder(std::int16_t first, std::int16_t second,
                                                            std::int16_t third) {
    return reader().setPrintOrder(first, second, third);
}
