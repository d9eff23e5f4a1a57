/*
 * Opens the USB reader, configures it and shows its name on Label12. Opening, resetting and
 * setting the column count form a loop that starts over when one of them fails. The back sensor,
 * the printer and the name query follow only once all three have succeeded.
 */
#include "sekonic_usb/usb_open.h"

#include <QByteArray>
#include <QStringList>

#include "text/cp1254.h"
#include "text/number.h"

namespace varnel {

namespace {

// Puts a carriage return between the parts and none after the last.
QString lines(std::initializer_list<const char16_t*> parts) {
    QStringList list;
    for (const char16_t* p : parts) list << QString::fromUtf16(p);
    return list.join(u'\r');
}

}  // namespace

QString Usb_Open(Operator& op, const ConditionRoutine& answer, const Settings& settings,
                 const OmrApi& api) {
    // Yes goes back to the start of the sequence; No ends the program.
    const auto askOrEnd = [&answer](const QString& question) { answer(retryOrEnd(question)); };
    // Success is 0 for opening but 1 for the reset and the column count. When the answer routine
    // returns, continue repeats the sequence from opening, whichever step failed.
    for (;;) {
        if (api.OMR_OpenDeviceUSB() != 0) {
            askOrEnd(
                lines({u"Lütfen Optik Okuyucunun", u"1. Açık ", u"2. Kablolarının bağlı",
                       u"3. Uygun mod seçili", u"olduğundan emin olun", u"Devam Edilecek mi?"}));
            continue;
        }
        if (api.OMR_Reset() != 1) {
            askOrEnd(lines({u"Sekonic Optik Okuyucu sıfırlanamadı",
                            u"Devam Edilecek mi? Gerekli durumda lütfen optik okuyucunuzu "
                            u"kapatıp açın"}));
            continue;
        }
        api.OMR_SetReadingMethod(3, 0);
        if (api.OMR_SetNumberOfColumnsToRead(48) != 1) {
            askOrEnd(lines({u"Optik Okuyucu sütun sayısı ayarlanamadı", u"Devam Edilecek mi?"}));
            continue;
        }
        break;
    }

    // The routine takes a pointer, hence the local variable.
    std::int16_t backSide = settings.duplexPaper ? 1 : 0;
    api.OMR_SetBackSensorUnit(&backSide);

    if (settings.PrinterEnabled == 1) {
        api.OMR_SetPrintPosition(toInt16(settings.PrintPosition));
        api.OMR_SetPrintAngle(1);
        api.OMR_SetPrintFontSize(32);
        api.OMR_SetPrintFontPitch(8);
        api.OMR_SetPrinterMode(2);
    }

    // Blanks, so that a short name written by the library still reads as a name.
    QByteArray buffer(kMachineNameBuffer, ' ');
    api.OMR_GetMachineName(buffer.data());
    const QString MachineName = fromCp1254(QByteArrayView(buffer).first(kMachineNameLength));
    op.setVisible(Control::Label12, true);
    op.setText(Control::Label12, MachineName);

    const QString info = hexUpper(api.OMR_GetDeviceInfo());
    // A final F means the lowest four bits are all set, as in 31, "1F". The operator is told, and
    // the name is still returned.
    if (info.endsWith(u'F')) op.message(QStringLiteral("Bağlantı Hatası"), Buttons::Ok);
    return MachineName;
}

}  // namespace varnel
