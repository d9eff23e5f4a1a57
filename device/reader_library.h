#pragma once
// Run-time loading of the two closed reader libraries into their routine tables. A library
// is looked up in the program folder first, then on the system's library path; every
// routine is resolved by its own name. Nothing half-loaded is ever handed out: a missing
// library or routine gives no table, only the message for the operator.

#include <QString>
#include <optional>

#include "device/omrapi.h"

namespace varnel {

template <typename Table>
struct LibraryLoad {
    std::optional<Table> table;  // set only when the library and every routine were found
    QString message;             // the operator's message when table is empty
    QString path;                // the file that was loaded (or tried)

    explicit operator bool() const { return table.has_value(); }
    const Table& operator*() const { return *table; }
    const Table* operator->() const { return &*table; }
};

// The library file names of this platform: "libOMRAPI.so" / "OMRAPI.dll",
// "libOmrUsb.so" / "OmrUsb.dll".
QString omrApiFileName();
QString omrUsbFileName();

LibraryLoad<OmrApi> loadOmrApi(const QString& programFolder);
LibraryLoad<OmrUsbApi> loadOmrUsb(const QString& programFolder);

}  // namespace varnel
