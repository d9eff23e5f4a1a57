// Any bytes as "sekonic.ini": reading never crashes, and what it reads writes back as a
// file that reads to the same settings.
#include <cstddef>
#include <cstdint>

#include "settings/settings_file.h"
#include "text/cp1254.h"
#include "text/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    varnel::Settings settings =
        varnel::readSettingsLines(varnel::splitTextLines(varnel::fromCp1254(bytes)));
    const QStringList once = varnel::settingsLines(settings);
    varnel::Settings again = varnel::readSettingsLines(once);
    if (varnel::settingsLines(again) != once) __builtin_trap();
    return 0;
}
