#pragma once
// The routine table of OmrUsb, the Nanhao reader's library, resolved by name at run time.
// Every routine returns a 16-bit integer.

#include <cstdint>

#include "device/library_call.h"

namespace varnel {

struct OmrUsbApi {
    std::int16_t(VARNEL_LIBCALL* OmrInit)(std::int16_t) = nullptr;
    std::int16_t(VARNEL_LIBCALL* OmrS)(const char* command) = nullptr;
    std::int16_t(VARNEL_LIBCALL* OmrG)(char* buffer2976) = nullptr;
    std::int16_t(VARNEL_LIBCALL* OmrGetError)(char* buffer2) = nullptr;
};

}  // namespace varnel
