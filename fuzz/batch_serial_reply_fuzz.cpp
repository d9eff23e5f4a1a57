// Any form the batch start accepts and any reply of the serial reader: cutting the reply
// into the windows' texts (per-window lines or the SR-410 mark table) always returns.
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "batch/batch_limits.h"
#include "batch/program_state.h"
#include "batch/scripted_operator.h"
#include "formdef/form_reader.h"
#include "sekonic_serial/sekonic_serial_backend.h"
#include "text/cp1254.h"

using namespace varnel;

// Input: one flag byte (SR-410, upper limit, limit value), the form's lines, a NUL byte, the
// reply.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1),
                           static_cast<qsizetype>(size - 1));
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray formBytes = nul < 0 ? bytes : bytes.left(nul);
    const QByteArray replyBytes = nul < 0 ? QByteArray() : bytes.mid(nul + 1);

    // One program state for the whole run, as the main window keeps one.
    static ScriptedOperator op;
    static ProgramState state(op);
    state.WindowText = WindowTexts();
    state.settings.connection = Connection::Com1;
    state.settings.check7 = data[0] & 1;
    state.settings.UpperLimitOn = (data[0] >> 1) & 1;
    state.settings.UpperLimit = (data[0] >> 2) & 15;
    FormDefinition form = parseFormDefinition(splitTextLines(fromCp1254(formBytes)));
    if (form.windows.empty() ||
        !batchLimitProblems(form, state.settings, chosenReader(state)).isEmpty())
        return 0;
    state.batch.form = std::move(form);
    state.WindowText.reserveWindows(state.batch.form.WindowCount);
    Sheet sheet = sheetInHand(state);
    state.readers.get<SekonicSerialBackend>().decodeReply(QString::fromLatin1(replyBytes), sheet);
    return 0;
}
