#pragma once
// The Nanhao reader, through its library OmrUsb: its start, the format script, one turn of the
// sheet cycle and the pause between sheets. The reader decodes the windows itself.

#include <QString>

#include "backend/reader_backend.h"
#include "device/reader_library.h"
#include "nanhao/omrusb.h"

namespace varnel {

class NanhaoBackend final : public ReaderBackend {
  public:
    explicit NanhaoBackend(const ReaderContext& ctx) : ctx_(ctx) {}

    // Loads the OmrUsb library when needed and starts the reader. False refuses the batch (the
    // loader's message has been shown); may throw ProgramEnd.
    bool open() override;
    QStringList formLimits(const FormDefinition& form) const override;
    // Writes "Gecici.txt", pauses when the settings ask for it and loads the script; none
    // refuses the batch (after telling the operator). The script gives every box window one
    // character a position, which the results tables' fields follow.
    std::optional<FormPlan> prepareForm() override;
    // The sheet for check and output, no sheet, or the batch's end. May throw ProgramEnd.
    TurnOutcome turn(Sheet& sheet) override;
    // The pause after every sheet: two timer ticks.
    int ticksAfterTurn() const override { return 2; }
    // The reader has no output trays of the program's choosing.
    void putInTray(Tray) override {}

    // A routine table in place of the library (tests).
    void useLibrary(const OmrUsbApi& api);

    // Cuts a reply into the windows' texts of the batch's form.
    void cutReply(const QString& reply, WindowTexts& WindowText) const;

  private:
    QString errorCode();
    ErrorAnswer askAboutError();

    const ReaderContext& ctx_;
    std::optional<OmrUsbApi> omrUsb_;
    QString NanhaoReply_;  // the last sheet's 2976 characters as the reader gave them
};

}  // namespace varnel
