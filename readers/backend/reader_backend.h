#pragma once
// The one interface the batch engine has of a reader. Each reader is a folder of readers/ that
// implements it and owns its connection; readers/registry builds them and picks the one the
// settings choose. The engine calls these operations and never asks which reader it has.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "backend/reader_condition.h"
#include "backend/sheet.h"
#include "backend/turn_outcome.h"
#include "device/operator.h"
#include "formdef/form.h"
#include "settings/settings.h"

namespace varnel {

// What a reader sees of the program around it: read-only views of the engine's state, the
// operator seam for the reader's own messages, and the engine's routine for what the operator
// decides. What a reader writes goes through the operations' own parameters and results.
struct ReaderContext {
    Operator& op;
    const Settings& settings;
    const QString& ProgramDir;
    const FormDefinition& form;  // the batch's form, as the batch start read and checked it
    const QString& FmtFile;      // the form file's full path
    const int& IdlePollLimit;
    const bool& ShowRawReply;
    const qint64& SheetCount;  // the accepted sheets' count; an accepted sheet's "Sira"
    const ConditionRoutine answer;
    // For a reader that puts a sheet out as it reads it, before the program stores it: told
    // true before that read and false when the read brought no sheet, so that a program ended
    // in between names the sheet at its next start. The engine settles it after the turn;
    // none where nothing needs the note (a set-up that only asks a reader its limits).
    const std::function<void(bool)> sheetOut = {};
};

// The output trays: 1 takes the accepted sheets, 2 the error sheets.
enum class Tray : std::int16_t { Accepted = 1, Error = 2 };

// What the set-up for a form hands the engine. A reader that reads the form its own way (the
// Nanhao reader gives a box window one character a position) says how wide each window's
// field of the results tables is; empty, the form's own FieldSize holds.
struct FormPlan {
    QStringList FieldSizes;  // FieldSizes[i - 1]: window i's, decimal digits as in the form
};

// A sheet's page as the reader saw it, for the window's sheet pane: the page upright, and
// every bubble the reader measured on it, in the picture's pixels.
struct SheetImage {
    enum class Bubble { Read, Doubtful, Blank };
    struct Outline {
        double x = 0, y = 0, width = 0, height = 0;
        Bubble state = Bubble::Blank;
    };
    PagePicture page;
    std::vector<Outline> bubbles;
};

// What a service button's operation did.
enum class ServiceAnswer { Done, NotThisReader };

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
    // Set-up once the form has been read and checked; none refuses the batch (the operator
    // has been told).
    virtual std::optional<FormPlan> prepareForm() { return FormPlan{}; }

    // One turn of the sheet cycle: the sheet for check and output (its texts in `sheet`), an
    // error sheet, no sheet, or the end of the batch. May throw ProgramEnd.
    virtual TurnOutcome turn(Sheet& sheet) = 0;
    // The pause after every turn that did not end the batch, in timer ticks.
    virtual int ticksAfterTurn() const { return 0; }

    // The barcode step of an accepted sheet, before it is stored: the code goes into the
    // sheet's texts; false rejects the sheet.
    virtual bool readBarcode(WindowTexts& WindowText) {
        (void)WindowText;
        return true;
    }
    // Imprints a sheet that came through the check pass with the number PrintCount, when the
    // settings ask for it; true when it was imprinted (the engine then counts it).
    virtual bool imprint(qint64 PrintCount) {
        (void)PrintCount;
        return false;
    }
    // An accepted sheet (stored) or an error sheet (written) into its output tray.
    virtual void putInTray(Tray tray) = 0;
    // A sheet rejected by the check, or whose row could not be kept, put aside.
    virtual void putAside() {}

    // "Besle" (Command6): feeds and sets the reader up again outside a batch.
    virtual ServiceAnswer serviceFeed() { return ServiceAnswer::NotThisReader; }

    // The pages of accepted sheet Sira (front, then back), for a reader that keeps its sheets'
    // images; none for a reader that does not.
    virtual std::vector<SheetImage> sheetImages(qint64 Sira) {
        (void)Sira;
        return {};
    }
};

}  // namespace varnel
