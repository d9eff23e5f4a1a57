#pragma once
// The figures of the serial link's waits.

namespace varnel {

// A wait for the reader's answer that the reader never ends by itself gives up after this
// long and asks the operator.
inline constexpr long long kReaderWaitLimitMs = 10000;
// One poll of the reception: a yield, then a wait for new characters of at most this long.
// 1000 idle polls thus last at least 50 ms, some 190 character times at 38400 baud.
inline constexpr int kPollSliceMicroseconds = 50;

}  // namespace varnel
