#include "sekonic_usb/sekonic_usb_backend.h"

#include "backend/grid_decode.h"
#include "formdef/form_warnings.h"
#include "sekonic_usb/imprint.h"
#include "sekonic_usb/omrapi_library.h"
#include "sekonic_usb/usb_error_text.h"
#include "sekonic_usb/usb_open.h"
#include "text/number.h"

namespace varnel {

namespace {

// The status "Ön Yüz Okuma Çizgisi Hatası": with a second tray the sheet is put aside.
constexpr std::int32_t kFrontLineFault = 0x41120003;
// Must agree with the 48 columns that Usb_Open sets in the reader.
constexpr int kUsbColumns = 48;

}  // namespace

// The reference is to load_ itself, whose content a later retry or useLibrary replaces.
const LibraryLoad<OmrApi>& SekonicUsbBackend::library() {
    if (!loaded()) load_ = loadOmrApi(ctx_.ProgramDir);
    return load_;
}

void SekonicUsbBackend::useLibrary(const OmrApi& api) {
    load_ = {};
    load_.table = api;
}

bool SekonicUsbBackend::open() {
    const LibraryLoad<OmrApi>& load = library();
    if (!load) {
        ctx_.op.message(load.message, Buttons::Ok, Icon::Error);
        return false;
    }
    MachineName_ = Usb_Open(ctx_.op, ctx_.answer, ctx_.settings, *load);
    return true;
}

ServiceAnswer SekonicUsbBackend::serviceFeed() {
    open();
    return ServiceAnswer::Done;
}

QStringList SekonicUsbBackend::formLimits(const FormDefinition& form) const {
    // The mark table bounds the lines and positions of every window.
    QStringList problems;
    for (const FormWarning& warning : formWarnings(form))
        if (warning.kind != FormWarning::Kind::TooManyWindows) problems.append(warning.text);
    return problems;
}

// A batch reads with the reader it set up, so every call below has the whole routine table.
std::int32_t SekonicUsbBackend::status() {
    return api().OMR_GetStatus();
}

void SekonicUsbBackend::readMarks(std::int16_t side, MarkGrid& grid) {
    api().OMR_GetMarks(side, &markReadInfo_, grid.data());
}

void SekonicUsbBackend::eject(Tray tray) {
    api().OMR_EjectSheet(static_cast<std::int16_t>(tray));
}

TurnOutcome SekonicUsbBackend::turn(Sheet& sheet) {
    const Settings& settings = ctx_.settings;
    const int lines = ctx_.form.ReadingLineCount;
    MarkReadInfo& info = markReadInfo_;
    for (;;) {
        info.first = 0;
        api().OMR_FeedSheet();
        std::int32_t s = status();
        if (settings.secondTray && s == kFrontLineFault) return TurnOutcome::ErrorSheet;
        if (s != 0) {
            const ErrorAnswer a = ctx_.answer(Usb_Error_Text(settings, s));
            if (a == ErrorAnswer::GoOn) continue;
            if (a == ErrorAnswer::Stop) return TurnOutcome::EndBatch;
        }
        info.LinesRead = lines;
        info.ColumnCount = kUsbColumns;
        readMarks(0, front_);

        if (info.LinesRead != lines) {
            const QString question = QStringLiteral("Okuma çizgisi sayısı yanlış ") + u' ' +
                                     QString::number(info.LinesRead) + u'\r' +
                                     QStringLiteral("Devam edilecek mi?");
            if (!settings.secondTray) {
                const bool goOn = ctx_.op.message(question, Buttons::YesNo) == Answer::Yes;
                eject(Tray::Error);
                if (goOn) continue;
                return TurnOutcome::EndBatch;
            }
            if (settings.StopOnError != 1) {
                eject(Tray::Error);
                return TurnOutcome::ErrorSheet;
            }
            if (ctx_.op.message(question, Buttons::YesNo) == Answer::Yes) {
                eject(Tray::Error);
                continue;
            }
        }
        s = status();
        if (s != 0) {
            const ErrorAnswer a = ctx_.answer(Usb_Error_Text(settings, s));
            if (a == ErrorAnswer::GoOn) continue;
            if (a == ErrorAnswer::Stop) return TurnOutcome::EndBatch;
        }
        // The back side is read once the front is in hand.
        if (settings.duplexPaper) readMarks(1, back_);
        decodeGrid(ctx_, front_, settings.duplexPaper ? &back_ : nullptr, sheet);
        return TurnOutcome::Sheet;
    }
}

bool SekonicUsbBackend::imprint(qint64 PrintCount) {
    return imprintSheet(ctx_.settings, api(), PrintCount);
}

void SekonicUsbBackend::putInTray(Tray tray) {
    // With the SR-410 option an accepted sheet gets no tray command; an error sheet always does.
    if (tray == Tray::Accepted && ctx_.settings.sr410()) return;
    eject(tray);
    if (tray == Tray::Accepted) api().OMR_GetStatus();
}

void SekonicUsbBackend::putAside() {
    // The reader would feed a sheet it still holds again.
    eject(Tray::Error);
}

}  // namespace varnel
