#pragma once
// "goruntu.ini": the reader of page images, beside "sekonic.ini" whose 25 lines stay as they
// are. UTF-8 lines "key=value", CR LF:
//
//   okuyucu=goruntu        the reader of page images is chosen ("sekonic" when it is not)
//   kaynak=klasor          pages from a folder, or "tarayici" from a scanner through SANE
//   klasor=/home/okul/taramalar
//   tarayici=fujitsu:fi-7160:1234
//
// The file is written only once the reader of page images has been chosen; without it every
// setting is what "sekonic.ini" says.

#include <QString>

#include "settings/settings.h"

namespace varnel {

inline const QString& imageSettingsFileName() {
    static const QString name = QStringLiteral("goruntu.ini");
    return name;
}

// Reads "goruntu.ini" of `programDir` into `settings`: its source, folder and scanner, and the
// reader of page images when the file chooses it. A missing file changes nothing.
void readImageSettingsFile(const QString& programDir, Settings& settings);

// Writes "goruntu.ini" when the reader of page images is chosen or the file already exists.
bool writeImageSettingsFile(const QString& programDir, const Settings& settings);

}  // namespace varnel
