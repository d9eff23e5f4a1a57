#include "nanhao/nanhao_backend.h"

#include <QByteArray>
#include <algorithm>

#include "backend/completion.h"
#include "backend/window_completion.h"
#include "decode/charset.h"
#include "nanhao/nanhao_error.h"
#include "nanhao/nanhao_script.h"
#include "nanhao/omrusb_library.h"
#include "text/cp1254.h"
#include "text/folder.h"
#include "text/number.h"
#include "text/textfile.h"

namespace varnel {
namespace {

constexpr int kReplyLength = 2976;
const QString kScriptFile = QStringLiteral("Gecici.txt");
const QString kNanhaoGCode = QStringLiteral("02");

// Commands of the reader, each exactly as it goes to OmrS.
const QByteArray kLoadScript = QByteArrayLiteral("S Gecici.txt/");
const QByteArray kReady = QByteArrayLiteral("R/");
const QByteArray kFetchSheet = QByteArrayLiteral("r A 0001 2976");

// The characters window w takes of the reply: one a reading line for a box window, else its
// field size.
int replyWidth(const WindowDef& w) {
    return std::max(0, isNanhaoBox(w) ? w.x2 - w.x1 + 1 : static_cast<int>(textInt16(w.FieldSize)));
}

QString trimBlanks(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && text[first] == u' ') ++first;
    while (last > first && text[last - 1] == u' ') --last;
    return text.mid(first, last - first);
}

// The reader gives one character per bubble: every window with a label list takes the
// Nanhao form of the mapping.
void applyNanhaoLabelsToAll(const FormDefinition& form, WindowTexts& WindowText) {
    for (int i = 1; i <= form.WindowCount; ++i) {
        const WindowDef& w = form.window(i);
        if (isLabelList(w.Cozx))
            WindowText[i] = mapLabelsNanhao(WindowText[i], w.Cozx, labelSymbols(form));
    }
}

}  // namespace

void NanhaoBackend::useLibrary(const OmrUsbApi& api) {
    omrUsb_ = api;
}

QString NanhaoBackend::errorCode() {
    QByteArray buffer(2, ' ');
    omrUsb_->OmrGetError(buffer.data());
    return fromCp1254(buffer.left(2));
}

ErrorAnswer NanhaoBackend::askAboutError() {
    QString code = errorCode();
    return ctx_.answer(Nanhao_Error_Text(code));
}

bool NanhaoBackend::open() {
    if (!omrUsb_) {
        const LibraryLoad<OmrUsbApi> load = loadOmrUsb(ctx_.ProgramDir);
        if (!load) {
            ctx_.op.message(load.message, Buttons::Ok, Icon::Error);
            return false;
        }
        omrUsb_ = *load;
    }
    while (omrUsb_->OmrInit(1) < 0)
        ctx_.answer(retryOrEnd(
            QStringLiteral("Nanhao Optik Okuyucu sıfırlanamadı\rDevam Edilecek mi? Gerekli "
                           "durumda lütfen optik okuyucunuzu kapatıp açın")));
    switch (askAboutError()) {
        case ErrorAnswer::None:
            return true;
        case ErrorAnswer::GoOn:
            ctx_.op.message(QStringLiteral("Hata"), Buttons::Ok);
            break;
        case ErrorAnswer::Stop:
            ctx_.op.message(QStringLiteral("2 nolu hata"), Buttons::Ok);
            break;
    }
    throw ProgramEnd{};
}

QStringList NanhaoBackend::formLimits(const FormDefinition& form) const {
    // Every window is cut from the one reply (without its first character). A form reaching
    // beyond it is refused before its script is built: a box window makes a script line for
    // each of its reading lines, thousands for a window over thousands of lines.
    qint64 width = 0;
    for (int i = 1; i <= form.WindowCount && i <= static_cast<int>(form.windows.size()); ++i)
        width += replyWidth(form.window(i));
    if (width > kReplyLength - 1)
        return {QStringLiteral("Formun pencereleri Nanhao okuyucunun yanıtına sığmıyor: %1 "
                               "karakter gerekiyor, yanıtta %2 karakter var.")
                    .arg(width)
                    .arg(kReplyLength - 1)};
    // The reader is given the windows as a script, which has room for 20 sets.
    FormDefinition copy = form;  // the script writer rewrites box windows
    const NanhaoScript script = buildNanhaoScript(copy);
    if (!script.ok()) return {script.error};
    return {};
}

std::optional<FormPlan> NanhaoBackend::prepareForm() {
    FormDefinition scriptForm = ctx_.form;  // the script writer gives boxes their own sizes
    const NanhaoScript script = buildNanhaoScript(scriptForm, kNanhaoGCode);
    if (!script.ok()) {
        ctx_.op.message(script.error, Buttons::Ok, Icon::Error);
        return std::nullopt;
    }
    // A script that cannot be written is loaded all the same: the reader keeps the last one.
    writeTextLines(folderEntry(ctx_.ProgramDir, kScriptFile), script.lines);
    if (ctx_.settings.NanhaoScriptPause == 1)
        ctx_.op.message(QStringLiteral("Ayarlarınız nedeniyle duruldu. Gecici.txt dosyasını "
                                       "düzenledikten sonra devam edebilirsiniz"),
                        Buttons::Ok);
    omrUsb_->OmrS(kLoadScript.constData());
    FormPlan plan;
    for (const WindowDef& w : scriptForm.windows) plan.FieldSizes.append(w.FieldSize);
    return plan;
}

TurnOutcome NanhaoBackend::turn(Sheet& sheet) {
    QString& reply = NanhaoReply_;
    for (;;) {
        reply = QString(kReplyLength, u' ');
        if (omrUsb_->OmrS(kReady.constData()) < 0) {
            ctx_.op.message(QStringLiteral("Nanhao bağlantı hatası. Lütfen optik okuyucuyu "
                                           "kapatıp\r5 saniye bekledikten sonra tekrar açınız."),
                            Buttons::Ok);
            throw ProgramEnd{};
        }
        // The reader puts the sheet out as it reads it: from here a program that ends before
        // the sheet is stored leaves a sheet that is nowhere.
        if (ctx_.sheetOut) ctx_.sheetOut(true);
        if (omrUsb_->OmrS(kFetchSheet.constData()) > 0) {
            QByteArray buffer(kReplyLength, ' ');
            omrUsb_->OmrG(buffer.data());
            reply = fromCp1254(buffer.left(kReplyLength));
            break;
        }
        if (ctx_.sheetOut) ctx_.sheetOut(false);
        const ErrorAnswer answer = askAboutError();
        if (answer == ErrorAnswer::GoOn) continue;
        if (answer == ErrorAnswer::Stop) return TurnOutcome::EndBatch;
        // A failed read without an error code is no sheet: recording it would add a line of
        // blanks, again on every turn while the tray stays empty.
        return TurnOutcome::NoSheet;
    }
    cutReply(reply, sheet.WindowText);
    return TurnOutcome::Sheet;
}

void NanhaoBackend::cutReply(const QString& reply, WindowTexts& WindowText) const {
    const FormDefinition& form = ctx_.form;
    const QString data = reply.mid(1);
    qsizetype p = 0;
    for (int i = 1; i <= form.WindowCount && i <= static_cast<int>(form.windows.size()); ++i) {
        const WindowDef& w = form.window(i);
        const bool box = isNanhaoBox(w);
        const int n = replyWidth(w);
        QString text = data.mid(p, n);
        p += n;
        text.replace(u'.', u' ');
        text.replace(u'>', u'*');
        if (box) {
            text = trimBlanks(text);
            if (text.size() >= 2) text = QStringLiteral("*");
        }
        if (w.kind() == u'D') text = fixedValueText(w.FixedValue, w.OutWidth);
        WindowText[i] = text;
    }
    applyNanhaoLabelsToAll(form, WindowText);
}

}  // namespace varnel
