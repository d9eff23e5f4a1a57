// Whole batches over the simulated serial reader in-process: the program's serial turn,
// barcode and trays against the reader's side of the protocol.

#include <gtest/gtest.h>

#include "tests/support/serial_batch_cases.h"

namespace varnel::testing {
namespace {

TEST(SerialBatch, SheetsThroughTheSimulatedReader) {
    std::vector<SerialBatchCase> cases = serialBatchCases();
    cases.push_back(generatedCase());
    for (const SerialBatchCase& c : cases) {
        SCOPED_TRACE(c.scenario.name);
        const BatchRun run = runBatch(c.scenario, ReaderPlace::InProcess);
        EXPECT_EQ(run.data, c.data);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.trays, c.trays);
        EXPECT_EQ(run.messages, c.messages);
        EXPECT_EQ(run.ended, c.ended);
    }
}

}  // namespace
}  // namespace varnel::testing
