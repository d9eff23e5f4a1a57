#include "sekonic_usb/imprint.h"

#include <QDateTime>
#include <QLocale>

#include "text/cp1254.h"

namespace varnel {

// Each chosen part brings its own leading blank: count 7 with choices {1, 1, 0} gives " 7 Okundu",
// padded to 42 characters. Padding never shortens a longer text.
QString imprintLine(qint64 PrintCount, const std::array<int, 3>& choices, const QString& dateTime) {
    QString line;
    if (choices[0] != 0) line = u' ' + QString::number(PrintCount);
    if (choices[1] != 0) line += QStringLiteral(" Okundu");
    if (choices[2] != 0) line += u' ' + dateTime;
    return line.leftJustified(kPrintLineWidth, u' ');
}

bool imprintSheet(const Settings& settings, const OmrApi& api, qint64 PrintCount) {
    if (settings.PrinterEnabled != 1) return false;
    if (!api.OMR_SetPrintString || !api.OMR_SetPrintOrder) return false;
    // The clock is read once, so date and time stay a matching pair even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    const QString dateTime = locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
                             locale.toString(now.time(), QLocale::ShortFormat);
    const QByteArray line1 = toCp1254(imprintLine(PrintCount, settings.check5, dateTime));
    const QByteArray blank(kPrintLineWidth, ' ');
    api.OMR_SetPrintString(1, line1.constData());
    api.OMR_SetPrintString(2, blank.constData());
    api.OMR_SetPrintString(3, blank.constData());
    api.OMR_SetPrintOrder(1, 2, 3);
    return true;
}

}  // namespace varnel
