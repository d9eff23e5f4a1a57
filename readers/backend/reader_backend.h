#pragma once
// The one interface the batch engine has of a reader. Each reader is a folder of readers/ that
// implements it and owns its connection; readers/registry builds them and picks the one the
// settings choose. The engine calls these operations and never asks which reader it has.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "backend/error_routine.h"
#include "backend/turn_outcome.h"
#include "backend/window_texts.h"
#include "device/operator.h"
#include "device/ticks.h"
#include "formdef/form.h"
#include "settings/settings.h"

namespace varnel {

// What a reader works on of the program around it. The engine fills it once; every member
// refers to the program's own state, so a reader sees the batch in hand.
struct ReaderContext {
    Operator& op;
    const Settings& settings;
    const QString& ProgramDir;
    TickCounter& ticks;
    FormDefinition& form;     // the batch's form; the reader may fill and rewrite it
    WindowTexts& WindowText;  // the sheet in hand
    const int& IdlePollLimit;
    const bool& ShowRawReply;
    ErrorHooks hooks;
};

// The output trays: 1 takes the accepted sheets, 2 the error sheets.
enum class Tray : std::int16_t { Accepted = 1, Error = 2 };

class ReaderBackend {
  public:
    virtual ~ReaderBackend() = default;

    // Set-up, first step: opens the connection (loading its library once). False refuses the
    // batch after telling the operator; may throw ProgramEnd.
    virtual bool open() = 0;
    // One window definition, as soon as the form reading hands it over.
    virtual void formWindow(const QString& Win, const QString& Tip) {
        (void)Win;
        (void)Tip;
    }
    // The operator's texts for what the form asks beyond this reader, in the form's order;
    // empty when the reader can read it.
    virtual QStringList formLimits(const FormDefinition& form) const = 0;
    // Set-up once the form has been read and checked; false refuses the batch (the operator
    // has been told).
    virtual bool prepareForm() { return true; }

    // One turn of the sheet cycle: the sheet for check and output (in WindowText), an error
    // sheet, no sheet, or the end of the batch. May throw ProgramEnd.
    virtual TurnOutcome turn() = 0;
    // After every turn that did not end the batch.
    virtual void afterTurn() {}

    // The barcode step of an accepted sheet, before it is stored; false rejects the sheet.
    virtual bool readBarcode() { return true; }
    // Imprints a sheet that came through the check pass, when the settings ask for it;
    // PrintCount numbers the imprinted sheets.
    virtual void imprint(qint64& PrintCount) { (void)PrintCount; }
    // An accepted sheet (stored) or an error sheet (written) into its output tray.
    virtual void putInTray(Tray tray) = 0;
    // A sheet rejected by the check, or whose row could not be kept, put aside.
    virtual void putAside() {}
};

}  // namespace varnel
