// The self-pipe that ends a socket wait from another thread, and the wait's three outcomes.

#include <gtest/gtest.h>

#include "text/platform.h"

using namespace varnel;

#ifndef _WIN32
TEST(WakePipe, EndsASocketWaitAtOnceAndOtherwiseTellsReadyOrQuiet) {
    WakePipe wake = openWakePipe();
    WakePipe data = openWakePipe();  // its read end stands in for a socket
    ASSERT_GE(wake.read, 0);
    ASSERT_GE(data.read, 0);

    EXPECT_EQ(waitForSocket(data.read, false, wake.read, 20), SocketWait::Quiet);
    EXPECT_EQ(waitForSocket(data.read, false, -1, 20), SocketWait::Quiet);
    signalWakePipe(data);
    EXPECT_EQ(waitForSocket(data.read, false, wake.read, 20), SocketWait::Ready);
    EXPECT_EQ(waitForSocket(data.write, true, -1, 20), SocketWait::Ready);
    // The wake wins over a ready socket: a stopping sender does not start another exchange.
    signalWakePipe(wake);
    EXPECT_EQ(waitForSocket(data.read, false, wake.read, 60000), SocketWait::Woken);

    closeWakePipe(wake);
    closeWakePipe(data);
    EXPECT_EQ(wake.read, -1);
    EXPECT_EQ(wake.write, -1);
    signalWakePipe(wake);  // closed: nothing to write to, and no crash
}
#endif
