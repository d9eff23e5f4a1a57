#pragma once
// The program's side of the Sekonic serial protocol: framing and writing commands, the
// reset and set-up of the reader, window definitions, collecting replies, and the waits.

#include <QByteArray>
#include <QString>

#include "backend/reader_condition.h"
#include "device/operator.h"
#include "device/serial_port.h"
#include "sekonic_serial/serial_waits.h"
#include "settings/settings.h"

namespace varnel {

struct SerialLink {
    SerialPort& port;
    Operator& op;
    const Settings& settings;
    qint64 waitLimitMs = kReaderWaitLimitMs;
    // The engine's routine for the question when the reader takes no command.
    ConditionRoutine answer = {};
};

// Writes gonder + CR. On a failed write asks whether to go on: No ends the program, Yes
// reopens the port, runs Open_Port and returns false.
bool Port_Yaz(SerialLink& link, const QByteArray& gonder);
bool Reset(SerialLink& link);
// Resets the reader; when that fails, says so and ends the program.
bool Open_Port(SerialLink& link);
// `Window`: sends one window definition; Win has "/" in front for a back-side window, Tip "K"
// makes it a box.
void sendWindow(SerialLink& link, const QString& Win, const QString& Tip);
// Every waiting character, read in chunks, each chunk trimmed of blanks at both ends.
QString Okut(SerialLink& link);

// One reception poll (see kPollSliceMicroseconds).
void pollOnce(SerialLink& link);
// Yields until at least `count` characters are waiting. When the reader stays silent past
// the time limit the operator is asked as for a failed write: No ends the program, Yes
// reopens the port and resets the reader, and the wait returns false.
bool waitForWaiting(SerialLink& link, int count);
// Waits until the reply is complete, `lines` CRs having come (none: never), and then the
// guard of kReplyGuardCharacters has passed without a new character; or, with the
// reception's idle rule, until idleLimit polls pass without a new character.
void waitForReplyEnd(SerialLink& link, int idleLimit, int lines = 0);
// The polls of the guard at the link's baud rate.
int replyGuardPolls(const Settings& settings);
// Closes, reopens and resets after the operator chose to go on.
void reopenAndReset(SerialLink& link);

// A fixed amount of computation: the sine of every pass number from 1 to `passes`.
void sinePause(int passes);

// The service buttons. Both work on port 1 at 38400 baud.
void Command8(SerialLink& link);
void Command9(SerialLink& link);

}  // namespace varnel
