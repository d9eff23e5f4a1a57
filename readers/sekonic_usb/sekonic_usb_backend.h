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
    explicit SekonicUsbBackend(ReaderContext& ctx) : ctx_(ctx) {}

    bool open() override;
    QStringList formLimits(const FormDefinition& form) const override;
    TurnOutcome turn() override;
    void imprint(qint64& PrintCount) override;
    void putInTray(Tray tray) override;
    void putAside() override;

    // OMRAPI from the program folder, loaded on first use and kept once it loaded; until then
    // every call tries again and holds the reason for the operator.
    const LibraryLoad<OmrApi>& library();
    // A routine table in place of the library (tests).
    void useLibrary(const OmrApi& api);

    // The Click of Command6 ("Besle"): opens and sets the reader up again, whichever reader
    // the settings choose.
    void Command6_Click();

  private:
    bool loaded() const { return load_.table.has_value(); }
    const OmrApi& api() const { return *load_.table; }
    void eject(Tray tray);
    std::int32_t status();
    void readMarks(std::int16_t side);
    void decodeSheet();

    ReaderContext& ctx_;
    LibraryLoad<OmrApi> load_;
    UsbMarks usbMarks_;
    MarkReadInfo markReadInfo_;
    QString MachineName_;
};

}  // namespace varnel
