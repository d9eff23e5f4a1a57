/*
 * Composes the print line for a sheet and passes it to the OMR library as the first of three
 * lines. Nothing happens unless the printer is enabled and both print functions are present.
 */
#include "batch/imprint.h"

#include <QDateTime>
#include <QLocale>

#include "batch/program_state.h"
#include "text/cp1254.h"

namespace varnel {

QString imprintLine(qint64 PrintCount, const std::array<int, 3>& choices, const QString& dateTime) {
    QString line;
    // Each part brings its own leading space: count 12 with choices 1, 1, 0 gives " 12 Okundu",
    // then padding. A line longer than the width is not cut.
    if (choices[0] != 0) line = u' ' + QString::number(PrintCount);
    if (choices[1] != 0) line += QStringLiteral(" Okundu");
    if (choices[2] != 0) line += u' ' + dateTime;
    return line.leftJustified(kPrintLineWidth, u' ');
}

void imprintSheet(ProgramState& state) {
    if (state.settings.PrinterEnabled != 1) return;
    if (!state.omrLoaded || !state.omr.OMR_SetPrintString || !state.omr.OMR_SetPrintOrder) return;
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    const QString dateTime = locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
                             locale.toString(now.time(), QLocale::ShortFormat);
    const QByteArray line1 =
        toCp1254(imprintLine(state.batch.PrintCount, state.settings.check5, dateTime));
    const QByteArray blank(kPrintLineWidth, ' ');
    state.omr.OMR_SetPrintString(1, line1.constData());
    state.omr.OMR_SetPrintString(2, blank.constData());
    state.omr.OMR_SetPrintString(3, blank.constData());
    // Raised after the line is built, and also when the number is not among the choices.
    ++state.batch.PrintCount;
    state.omr.OMR_SetPrintOrder(1, 2, 3);
}

}  // namespace varnel
