#pragma once
// The SANE entry points the scanner source uses, gathered in one table so that a test can stand
// in for a scanner that SANE's own test backend cannot play (a duplex feeder, a flatbed only, a
// scanner that stops answering). SANE is set up while a session lives: sane_init with the first,
// sane_exit after the last, so a scanner plugged in later is found by the next batch.

#include <sane/sane.h>

#include <mutex>

namespace varnel::image {

struct SaneCalls {
    SANE_Status (*init)(SANE_Int* version, SANE_Auth_Callback authorize);
    void (*exit)();
    SANE_Status (*getDevices)(const SANE_Device*** list, SANE_Bool localOnly);
    SANE_Status (*open)(SANE_String_Const name, SANE_Handle* handle);
    void (*close)(SANE_Handle handle);
    const SANE_Option_Descriptor* (*optionDescriptor)(SANE_Handle handle, SANE_Int option);
    SANE_Status (*controlOption)(SANE_Handle handle, SANE_Int option, SANE_Action action,
                                 void* value, SANE_Int* info);
    SANE_Status (*start)(SANE_Handle handle);
    SANE_Status (*parameters)(SANE_Handle handle, SANE_Parameters* parameters);
    SANE_Status (*read)(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength, SANE_Int* length);
    // May be called from another thread while a read waits: the read then ends.
    void (*cancel)(SANE_Handle handle);
};

// libsane's own functions.
const SaneCalls& libsane();

class SaneSession {
  public:
    explicit SaneSession(const SaneCalls& calls);
    ~SaneSession();
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;

    bool ok() const { return ok_; }
    // Held around the calls that may not run beside each other: listing, opening, closing.
    static std::unique_lock<std::mutex> lock();

  private:
    const SaneCalls& calls_;
    bool ok_ = false;
};

}  // namespace varnel::image
