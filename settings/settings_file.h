#pragma once
// "sekonic.ini": reading it at program start, writing it when the settings panel is
// confirmed, and the form name that the exit appends.

#include <QString>
#include <QStringList>

#include "settings/settings.h"

namespace varnel {

inline const QString& settingsFileName() {
    static const QString name = QStringLiteral("sekonic.ini");
    return name;
}

// The settings that lines of a settings file give, with the defaults for every line the
// file does not have. Lines after the 25th (form names) are not read.
Settings readSettingsLines(const QStringList& lines);

// Reads "sekonic.ini" of `programDir`, found whatever its case; a missing or unreadable file
// gives the defaults. When a file is there but cannot be read, or holds no settings of this
// program (no connection number on its first line, bytes no settings file holds), `problem`
// gets the operator's message that the defaults are used.
Settings readSettingsFile(const QString& programDir, QString* problem = nullptr);

// The 25 lines that the settings are written as. Updates the variables from the controls on
// the way, as confirming the panel does, and turns the two-sided paper off on a one-sided
// machine.
QStringList settingsLines(Settings& settings);

// Replaces "sekonic.ini" of `programDir` with settingsLines(settings). False when writing
// failed; the file is then left as far as it was written.
bool writeSettingsFile(const QString& programDir, Settings& settings);

// Appends `formName` as one more line of "sekonic.ini"; nothing happens for an empty name.
bool appendFormName(const QString& programDir, const QString& formName);

// The rules between the reader and its connection, as the file's lines give them: a Nanhao
// reader is always reached over USB, whichever connection is chosen; with a Sekonic reader
// "USB" chooses the USB reader and any other connection the serial reader on that port.
void selectConnection(Settings& settings, Connection connection);
// The USB and Nanhao readers are reached over "USB"; the serial reader keeps its port, or
// takes "USB 731" (the panel's first choice) when the connection was "USB".
void selectReader(Settings& settings, ReaderKind reader);

}  // namespace varnel
