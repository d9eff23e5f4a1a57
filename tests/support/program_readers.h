#pragma once
// The readers of a program state, for tests and benchmarks that put a simulated peer in
// place of a reader's connection or drive one reader's turn directly.

#include "batch/program_state.h"
#include "nanhao/nanhao_backend.h"
#include "sekonic_serial/sekonic_serial_backend.h"
#include "sekonic_usb/sekonic_usb_backend.h"

namespace varnel::testing {

inline SekonicSerialBackend& serialReader(ProgramState& state) {
    return state.readers.get<SekonicSerialBackend>();
}
inline SerialConnection& serialConnection(ProgramState& state) {
    return serialReader(state).connection();
}
inline SekonicUsbBackend& usbReader(ProgramState& state) {
    return state.readers.get<SekonicUsbBackend>();
}
inline NanhaoBackend& nanhaoReader(ProgramState& state) {
    return state.readers.get<NanhaoBackend>();
}

// One turn of `reader` on the state's sheet in hand, as the sheet cycle runs it.
inline TurnOutcome turnOf(ProgramState& state, ReaderBackend& reader) {
    Sheet sheet = sheetInHand(state);
    return reader.turn(sheet);
}

}  // namespace varnel::testing
