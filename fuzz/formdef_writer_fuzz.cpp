// Any bytes as a form file: written back unchanged, and every window line the designer can edit
// written again from what it reads as, alone and over another line, reads back the same.
#include <cstddef>
#include <cstdint>

#include "formdef/form_checks.h"
#include "formdef/form_document.h"
#include "formdef/form_lines.h"
#include "formdef/form_reader.h"

namespace {

// The round trip is demanded only when all five free texts pass fitsFormValue.
bool writable(const varnel::WindowFields& f) {
    for (const QString* text : {&f.Cozx, &f.FieldCode, &f.FieldName, &f.MinValue, &f.MaxValue})
        if (!varnel::fitsFormValue(*text)) return false;
    return true;
}

// Compares the fields rather than the line's characters, and includes the back-side flag, so
// losing that flag counts as a difference.
bool readsAs(const QString& line, const varnel::WindowFields& f) {
    bool back = false;
    const varnel::WindowDef w = varnel::parseWindowLine(line, &back);
    return varnel::windowFields(w, back) == f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const varnel::FormDocument doc = varnel::FormDocument::fromBytes(bytes);
    // The document must give back its exact bytes, whatever they are, before its parts are looked
    // at.
    if (doc.toBytes() != bytes) __builtin_trap();
    (void)varnel::formChecks(doc.definition());
    const varnel::HeaderFields header = varnel::headerFields(doc.header.text);
    if (varnel::writeHeaderLine(header, doc.header.text) != doc.header.text) __builtin_trap();
    QString previous;
    // Windows count from 1, and stopping at 50 bounds the work for one input.
    for (int i = 1; i <= doc.windowCount() && i <= 50; ++i) {
        const QString& line = doc.windowLine(i);
        const std::optional<varnel::WindowFields> f = varnel::editableWindow(line);
        if (!f) continue;
        // Writing a line's own fields over it must change nothing. This comes before the writable
        // test, so it also holds for texts that do not fit.
        if (varnel::writeWindowLine(*f, line) != line) __builtin_trap();
        if (!writable(*f)) continue;
        if (!readsAs(varnel::writeWindowLine(*f), *f)) __builtin_trap();
        // Writing over another window's line must leave none of that line's values among the
        // fields read back.
        if (!previous.isEmpty() && !readsAs(varnel::writeWindowLine(*f, previous), *f))
            __builtin_trap();
        previous = line;
    }
    return 0;
}
