/*
 * Counts the live sessions of each call table, so that the first initialises SANE and the last
 * ends it, under one mutex that callers also share through lock().
 */
#include "image/scanner_calls.h"

#include <map>

namespace varnel::image {

namespace {

std::mutex& saneMutex() {
    static std::mutex m;
    return m;
}

// Sessions alive, for each table (under saneMutex()).
std::map<const SaneCalls*, int>& users() {
    static std::map<const SaneCalls*, int> count;
    return count;
}

}  // namespace

const SaneCalls& libsane() {
    static const SaneCalls calls{sane_init,           sane_exit,  sane_get_devices,
                                 sane_open,           sane_close, sane_get_option_descriptor,
                                 sane_control_option, sane_start, sane_get_parameters,
                                 sane_read,           sane_cancel};
    return calls;
}

// The mutex is not recursive: a thread holding this lock must not create or destroy a session.
std::unique_lock<std::mutex> SaneSession::lock() {
    return std::unique_lock(saneMutex());
}

SaneSession::SaneSession(const SaneCalls& calls) : calls_(calls) {
    const auto held = lock();
    int& count = users()[&calls_];
    if (count == 0) {
        SANE_Int version = 0;
        // A failed init leaves the count at 0 and ok_ false, so the next session tries again and
        // this one's destructor does nothing.
        if (calls_.init(&version, nullptr) != SANE_STATUS_GOOD) return;
    }
    ++count;
    ok_ = true;
}

SaneSession::~SaneSession() {
    if (!ok_) return;
    const auto held = lock();
    if (--users()[&calls_] == 0) calls_.exit();
}

}  // namespace varnel::image
