/*
 * Lists the readers in a table and derives from it what the settings panel shows and which backend
 * runs. Panel choices lead to a reader kind, and the kind in the settings picks one of the
 * backends that Readers built from the same rows. Several lookups fall back on the first row, so a
 * table must not be empty.
 */
#include "registry/readers.h"

#include <algorithm>

#include "nanhao/nanhao_backend.h"
#include "sekonic_serial/sekonic_serial_backend.h"
#include "sekonic_usb/sekonic_usb_backend.h"

namespace varnel {

namespace {

// Gives every backend class a factory of the same function type, which a table row can hold as a
// plain pointer.
template <class R>
std::unique_ptr<ReaderBackend> make(const ReaderContext& ctx) {
    return std::make_unique<R>(ctx);
}

// This mask has bits 0, 1 and 3 and kUsb has bit 2. They must not overlap, because the connection
// alone separates the two rows of option 9.
constexpr std::uint8_t kSerialPorts = 0b1011;  // "Com1", "Com2", "USB 731"
constexpr std::uint8_t kUsb = 0b0100;
constexpr std::uint32_t kSekonicTheme = 0xFFC0C0;
constexpr std::uint32_t kNanhaoTheme = 0x80C0FF;

// A new reader is its folder beside these and one line here.
const ReaderEntry kReaders[] = {
    {ReaderKind::SekonicSerial,
     make<SekonicSerialBackend>,
     u"",
     {9, u"Sekonic", kSekonicTheme, kSerialPorts, u"FrameSR410"}},
    {ReaderKind::SekonicUsb,
     make<SekonicUsbBackend>,
     u"",
     {9, u"Sekonic", kSekonicTheme, kUsb, nullptr}},
    {ReaderKind::Nanhao,
     make<NanhaoBackend>,
     u"Nanhao",
     {8, u"Nanhao", kNanhaoTheme, kUsb, nullptr}},
};

}  // namespace

std::span<const ReaderEntry> readerTable() {
    return kReaders;
}

std::vector<ReaderFamily> readerFamilies(std::span<const ReaderEntry> table) {
    std::vector<ReaderFamily> families;
    for (const ReaderEntry& e : table) {
        auto f = std::find_if(families.begin(), families.end(), [&](const ReaderFamily& g) {
            return g.option == e.panel.familyOption;
        });
        if (f == families.end()) {
            families.push_back(
                {e.panel.familyOption, QString::fromUtf16(e.panel.family), e.panel.theme, 0, {}});
            // push_back() may have moved the elements, so the old iterator cannot be used.
            f = families.end() - 1;
        }
        // Option 9 collects 0b1011 and 0b0100 into 0b1111; its caption and theme stay those of its
        // first row.
        f->connections |= e.panel.connections;
        if (e.panel.frame) f->frames.append(QString::fromUtf16(e.panel.frame));
    }
    return families;
}

QStringList readerFrames(std::span<const ReaderEntry> table) {
    QStringList frames;
    for (const ReaderEntry& e : table)
        if (e.panel.frame) frames.append(QString::fromUtf16(e.panel.frame));
    return frames;
}

const ReaderEntry& readerEntry(ReaderKind kind, std::span<const ReaderEntry> table) {
    for (const ReaderEntry& e : table)
        if (e.kind == kind) return e;
    return table.front();
}

ReaderKind panelReader(int familyOption, Connection connection,
                       std::span<const ReaderEntry> table) {
    // Option 9 with connection value 2 tests 0b0100, passes over the serial row and returns the
    // USB one. Option 8 with value 0 matches no mask and falls back to its own first row; an
    // unknown option gets the table's first.
    const ReaderEntry* first = nullptr;
    for (const ReaderEntry& e : table) {
        if (e.panel.familyOption != familyOption) continue;
        if (e.panel.connections & (1u << static_cast<int>(connection))) return e.kind;
        if (!first) first = &e;
    }
    return first ? first->kind : table.front().kind;
}

Readers::Readers(const ReaderContext& ctx, std::span<const ReaderEntry> table) {
    // All backends are built here, chosen or not. NanhaoBackend keeps a reference to ctx, so the
    // context must outlive this object.
    for (const ReaderEntry& e : table) readers_.push_back({e.kind, e.make(ctx)});
}

ReaderBackend& Readers::chosen(const Settings& settings) const {
    for (const Entry& e : readers_)
        if (e.kind == settings.reader) return *e.backend;
    return *readers_.front().backend;
}

void Readers::serviceFeed() const {
    // Any answer other than Done passes the request to the next reader; if none does it, nothing
    // is reported.
    for (const Entry& e : readers_)
        if (e.backend->serviceFeed() == ServiceAnswer::Done) return;
}

}  // namespace varnel
