#pragma once
// The Sekonic reader on the USB connection, through the vendor's library OMRAPI: its set-up,
// the sheet turn over the mark tables, the output trays and the imprinter.

#include "backend/reader_backend.h"
#include "decode/marks.h"
#include "device/reader_library.h"
#include "sekonic_usb/omrapi.h"

namespace varnel {

class SekonicUsbBackend final : public ReaderBackend {
  public:
    explicit SekonicUsbBackend(const ReaderContext& ctx) : ctx_(ctx) {}

    bool open() override;
    QStringList formLimits(const FormDefinition& form) const override;
    TurnOutcome turn(Sheet& sheet) override;
    bool imprint(qint64 PrintCount) override;
    void putInTray(Tray tray) override;
    void putAside() override;
    // "Besle": opens and sets the reader up again (Usb_Open); without the library the operator
    // is told why and nothing else happens.
    ServiceAnswer serviceFeed() override;

    // OMRAPI from the program folder, loaded on first use and kept once it loaded; until then
    // every call tries again and holds the reason for the operator.
    const LibraryLoad<OmrApi>& library();
    // A routine table in place of the library (tests).
    void useLibrary(const OmrApi& api);

  private:
    bool loaded() const { return load_.table.has_value(); }
    const OmrApi& api() const { return *load_.table; }
    void eject(Tray tray);
    std::int32_t status();
    void readMarks(std::int16_t side, MarkGrid& grid);

    const ReaderContext& ctx_;
    LibraryLoad<OmrApi> load_;
    MarkGrid front_, back_;
    MarkReadInfo markReadInfo_;
    QString MachineName_;
};

}  // namespace varnel
