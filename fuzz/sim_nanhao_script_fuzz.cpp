// Any text as a form: every script the writer makes for it is read by the simulated Nanhao
// reader, whose reply is always 2976 characters. Any text as a script: the reader accepts it
// or names a line, and never crashes.
#include <cstddef>
#include <cstdint>

#include "formdef/form_reader.h"
#include "formdef/form_warnings.h"
#include "nanhao/nanhao_script.h"
#include "sim/nanhao_reader.h"
#include "text/cp1254.h"
#include "text/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnel;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = splitTextLines(fromCp1254(bytes));
    const auto level = [](int position, int line) { return (position * 7 + line * 3) % 16; };

    const sim::NanhaoFormatParse direct = sim::parseNanhaoScript(lines);
    if (direct.format && sim::nanhaoSheetReply(*direct.format, level).size() != 2976)
        __builtin_trap();

    FormDefinition form = parseFormDefinition(lines);
    // The batch start refuses forms beyond the sheet; forms from before the sheet's first line
    // only make the script long, so they are kept small here.
    if (!formWarnings(form).empty()) return 0;
    for (const WindowDef& w : form.windows)
        if (w.x1 < -200 || w.y1 < -200) return 0;
    const NanhaoScript script = buildNanhaoScript(form);
    if (!script.ok()) return 0;
    const sim::NanhaoFormatParse parsed = sim::parseNanhaoScript(script.lines);
    if (!parsed.format) __builtin_trap();
    if (sim::nanhaoSheetReply(*parsed.format, level).size() != 2976) __builtin_trap();
    return 0;
}
