// Any bytes as a form file: reading never crashes and keeps its limits.
#include <cstddef>
#include <cstdint>

#include "formdef/form_reader.h"
#include "formdef/form_warnings.h"
#include "text/cp1254.h"
#include "text/textfile.h"

// Feeds the raw bytes through the same decoding and line cutting that readFormDefinition uses,
// without a file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const varnel::FormDefinition form =
        varnel::parseFormDefinition(varnel::splitTextLines(varnel::fromCp1254(bytes)));
    // Window loops may run on the count or on the vector, so the two must agree and stay within
    // the limit.
    if (form.WindowCount > varnel::kMaxWindows ||
        form.WindowCount != static_cast<int>(form.windows.size()))
        __builtin_trap();
    (void)varnel::formWarnings(form);
    return 0;
}
