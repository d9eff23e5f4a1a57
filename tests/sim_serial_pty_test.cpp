// Whole batches over the simulated serial reader on a pseudo-terminal: the real port
// layer (Qt SerialPort, the COM1 link of the program folder) against varnel-sim-serial.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/support/serial_batch_cases.h"

namespace varnel::testing {
namespace {

TEST(SerialBatchPty, SheetsThroughVarnelSimSerial) {
    // The simulator's process and the port want an application object, as in the program.
    int argc = 1;
    char name[] = "sim_serial_pty_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    expectEveryCase(ReaderPlace::Pty);
}

}  // namespace
}  // namespace varnel::testing
