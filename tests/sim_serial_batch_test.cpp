// Whole batches over the simulated serial reader in-process: the program's serial turn,
// barcode and trays against the reader's side of the protocol.

#include <gtest/gtest.h>

#include "tests/support/serial_batch_cases.h"

namespace varnel::testing {
namespace {

TEST(SerialBatch, SheetsThroughTheSimulatedReader) {
    expectEveryCase(ReaderPlace::InProcess);
}

}  // namespace
}  // namespace varnel::testing

namespace varnel::testing {
namespace {

// A form the batch start refuses (here a threshold beyond the darkest level) is refused before
// the serial reader is sent any of its window definitions; a form it reads is sent whole.
TEST(SerialBatch, WindowsAreSentOnlyOnceTheFormPassedItsChecks) {
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "read");
        QTemporaryDir dir;
        QByteArray form = kForm;
        if (refused) form.replace("25=48=5=", "25=48=20=");
        QFile file(dir.filePath(QStringLiteral("sinav.fmt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(form);
        file.close();
        SerialReaderSim reader{sim::Deck{}};  // an empty tray
        FakeOperator op;
        op.inputs = {QStringLiteral("AB")};
        op.answers = {Answer::No};  // the empty tray
        op.files = {dir.filePath(QStringLiteral("cikti.txt"))};
        ProgramState state(op);
        programStart(state, dir.path());
        selectConnection(state.settings, Connection::Com1);
        serialConnection(state).port = std::make_unique<SimSerialPort>(reader);
        startOrContinueBatch(state, QStringLiteral("sinav"));
        EXPECT_EQ(reader.frontWindows().size(), refused ? 0u : 4u);
        EXPECT_EQ(op.messageTexts().front().startsWith(u"Formun eşik değeri"_qs), refused);
    }
}

}  // namespace
}  // namespace varnel::testing
