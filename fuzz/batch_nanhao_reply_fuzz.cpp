// Any form the Nanhao reader can be given a script for and any reply: cutting the reply into
// the windows' texts always returns.
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "batch/batch_limits.h"
#include "batch/program_state.h"
#include "batch/scripted_operator.h"
#include "formdef/form_reader.h"
#include "nanhao/nanhao_backend.h"
#include "nanhao/nanhao_script.h"
#include "settings/settings_file.h"
#include "text/cp1254.h"

using namespace varnel;

// Input: the form's lines, a NUL byte, the reply.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray formBytes = nul < 0 ? bytes : bytes.left(nul);
    const QByteArray replyBytes = nul < 0 ? QByteArray() : bytes.mid(nul + 1);

    // One program state for the whole run, as the main window keeps one.
    static ScriptedOperator op;
    static ProgramState state(op);
    selectReader(state.settings, ReaderKind::Nanhao);
    // The form, its checks and its script are the set-up of the cutting: they are made again
    // only when the form differs from the last input's (most mutations change the reply).
    static bool haveForm = false, usable = false;
    static QByteArray lastForm;
    if (!haveForm || formBytes != lastForm) {
        haveForm = true;
        lastForm = formBytes;
        usable = false;
        FormDefinition form = parseFormDefinition(splitTextLines(fromCp1254(formBytes)));
        if (form.windows.empty() ||
            !batchLimitProblems(form, state.settings, chosenReader(state)).isEmpty())
            return 0;
        if (!buildNanhaoScript(form).ok()) return 0;
        state.batch.form = std::move(form);
        usable = true;
    }
    if (!usable) return 0;
    state.WindowText = WindowTexts();
    state.WindowText.reserveWindows(state.batch.form.WindowCount);
    state.readers.get<NanhaoBackend>().cutReply(fromCp1254(replyBytes), state.WindowText);
    return 0;
}
