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
