// Whole batches over the simulated serial reader on a pseudo-terminal: the real port
// layer (Qt SerialPort, the COM1 link of the program folder) against varnel-sim-serial.

#include <gtest/gtest.h>

#include "tests/support/serial_batch_cases.h"

namespace varnel::testing {
namespace {

TEST(SerialBatchPty, SheetsThroughVarnelSimSerial) {
    for (const SerialBatchCase& c : serialBatchCases()) {
        SCOPED_TRACE(c.scenario.name);
        const BatchRun run = runBatch(c.scenario, ReaderPlace::Pty);
        EXPECT_EQ(run.data, c.data);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.trays, c.trays);
        EXPECT_EQ(run.messages, c.messages);
        EXPECT_EQ(run.ended, c.ended);
    }
}

}  // namespace
}  // namespace varnel::testing
