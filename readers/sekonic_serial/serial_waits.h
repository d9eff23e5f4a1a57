#pragma once
// The figures of the serial link's waits.

namespace varnel {

// A wait for the reader's answer that the reader never ends by itself gives up after this
// long and asks the operator.
inline constexpr long long kReaderWaitLimitMs = 10000;
// One poll of the reception: a yield, then one wait for new characters of at most this long.
// 1000 idle polls thus last at least 50 ms, some 190 character times at 38400 baud.
inline constexpr int kPollSliceMicroseconds = 50;
// A reply that holds every line it owes ends once the line has stayed quiet this many
// character times more, so that a byte a reader sends after its last CR comes with the reply.
inline constexpr int kReplyGuardCharacters = 8;
// A character on the wire: start bit, 7 data bits, 2 stop bits.
inline constexpr int kBitsPerCharacter = 10;

}  // namespace varnel
