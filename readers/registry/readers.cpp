#include "registry/readers.h"

#include "nanhao/nanhao_backend.h"
#include "sekonic_serial/sekonic_serial_backend.h"
#include "sekonic_usb/sekonic_usb_backend.h"

namespace varnel {

namespace {

template <class R>
std::unique_ptr<ReaderBackend> make(const ReaderContext& ctx) {
    return std::make_unique<R>(ctx);
}

struct Registration {
    bool (*chosenBy)(const Settings&);
    std::unique_ptr<ReaderBackend> (*make)(const ReaderContext&);
};

// The readers, in the order the settings are tested: the first whose test holds is chosen.
// A new reader is its folder beside these and one line here.
const Registration kReaders[] = {
    {[](const Settings& s) { return s.nanhao; }, make<NanhaoBackend>},
    {[](const Settings& s) { return s.usb(); }, make<SekonicUsbBackend>},
    {[](const Settings&) { return true; }, make<SekonicSerialBackend>},
};

}  // namespace

Readers::Readers(const ReaderContext& ctx) {
    for (const Registration& r : kReaders) readers_.push_back({r.chosenBy, r.make(ctx)});
}

ReaderBackend& Readers::chosen(const Settings& settings) const {
    for (const Entry& e : readers_)
        if (e.chosenBy(settings)) return *e.backend;
    return *readers_.back().backend;
}

}  // namespace varnel
