// The simulated OmrUsb library: the vendor's routine names with C linkage, each forwarded to
// one OmrUsbReader that serves the deck of the current folder (the program folder).

#include <QDir>
#include <cstdint>
#include <memory>

#include "sim/omrusb_reader.h"

#ifdef _WIN32
#define OMRUSB_EXPORT extern "C" __declspec(dllexport)
#define OMRUSB_CALL __stdcall
#else
#define OMRUSB_EXPORT extern "C" __attribute__((visibility("default")))
#define OMRUSB_CALL
#endif

namespace {

// One reader per program folder: a program that moves to another folder finds that
// folder's deck, as a test that runs several program folders in one process does.
varnel::sim::OmrUsbReader& reader() {
    static std::unique_ptr<varnel::sim::OmrUsbReader> instance;
    static QString folder;
    const QString current = QDir::currentPath();
    if (!instance || current != folder) {
        instance.reset();  // closes the old log before the new one starts
        instance = std::make_unique<varnel::sim::OmrUsbReader>(current);
        folder = current;
    }
    return *instance;
}

}  // namespace

OMRUSB_EXPORT std::int16_t OMRUSB_CALL OmrInit(std::int16_t mode) {
    return reader().init(mode);
}
OMRUSB_EXPORT std::int16_t OMRUSB_CALL OmrS(const char* command) {
    return reader().command(command);
}
OMRUSB_EXPORT std::int16_t OMRUSB_CALL OmrG(char* buffer) {
    return reader().fetch(buffer);
}
OMRUSB_EXPORT std::int16_t OMRUSB_CALL OmrGetError(char* buffer) {
    return reader().error(buffer);
}

// Declared by the program but never called; here so that the names resolve.
OMRUSB_EXPORT std::int16_t OMRUSB_CALL OmrClose() {
    reader().note(QStringLiteral("OmrClose"));
    return 0;
}
OMRUSB_EXPORT std::int16_t OMRUSB_CALL OmrGetErrorStr(char*) {
    reader().note(QStringLiteral("OmrGetErrorStr"));
    return 0;
}
OMRUSB_EXPORT std::int16_t OMRUSB_CALL OmrSetTest(std::int16_t) {
    reader().note(QStringLiteral("OmrSetTest"));
    return 0;
}
OMRUSB_EXPORT std::int16_t OMRUSB_CALL OmrGetOriOrGray(std::int16_t) {
    reader().note(QStringLiteral("OmrGetOriOrGray"));
    return 0;
}
