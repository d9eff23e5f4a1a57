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
    expectEveryCase(ReaderPlace::VarnelBatch);
}

}  // namespace
}  // namespace varnel::testing
