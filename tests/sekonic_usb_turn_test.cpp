// The USB turn without a loaded library: a batch stopped on another reader and continued
// with "Devam" after the settings chose the USB reader had no set-up of its own.

#include <gtest/gtest.h>

#include "batch/batch_start.h"
#include "batch/program_state.h"
#include "support/fake_operator.h"

namespace varnel {
namespace {

TEST(UsbTurn, ContinuedWithoutTheLibraryEndsTheBatch) {
    testing::FakeOperator op;
    ProgramState state(op);
    state.settings.connection = Connection::Com1;
    batchStopped(state, BatchPhase::Stopped);
    state.settings.connection = Connection::Usb;
    startOrContinueBatch(state, QString());
    EXPECT_TRUE(op.messages.empty());
    EXPECT_EQ(state.phase, BatchPhase::Stopped);
    EXPECT_EQ(op.texts[Control::Command1], u"Devam");
}

}  // namespace
}  // namespace varnel
