// Whole batches over the simulated serial reader run by varnel-batch over the real port
// layer (Qt SerialPort, the COM1 link of the program folder) and varnel-sim-serial.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/support/serial_batch_cases.h"

namespace varnel::testing {
namespace {

TEST(SerialBatchProgram, VarnelBatchThroughVarnelSimSerial) {
    // The simulator's process and the port want an application object, as in the program.
    int argc = 1;
    char name[] = "sim_serial_pty_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    std::vector<SerialBatchCase> cases = serialBatchCases();
    cases.push_back(generatedCase());
    for (const SerialBatchCase& c : cases) {
        SCOPED_TRACE(c.scenario.name);
        const BatchRun run = runBatch(c.scenario, ReaderPlace::VarnelBatch);
        EXPECT_EQ(run.data, c.data);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.trays, c.trays);
        EXPECT_EQ(run.messages, c.messages);
        EXPECT_EQ(run.ended, c.ended);
    }
}

}  // namespace
}  // namespace varnel::testing
