// A program folder for one batch on the simulated USB reader: the reader library, the form
// "sinav", settings that choose the USB reader, and the deck.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include "sekonic_usb/omrapi_library.h"
#include "settings/settings_file.h"
#include "text/textfile.h"

namespace varnel::bench {

inline void writeUsbFolder(const QString& dir, const QStringList& form, const QString& deck) {
    QFile::copy(QStringLiteral(VARNEL_SIM_OMRAPI), dir + u'/' + omrApiFileName());
    writeTextLines(dir + QStringLiteral("/sinav.fmt"), form);
    Settings settings;
    settings.connection = Connection::Usb;
    writeSettingsFile(dir, settings);
    QFile f(dir + QStringLiteral("/sim-deck.txt"));
    f.open(QIODevice::WriteOnly);
    f.write(deck.toUtf8());
}

}  // namespace varnel::bench
