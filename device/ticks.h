#pragma once
// The timer tick counter that pauses and waits count on.

namespace varnel {

struct TickCounter {
    int TickCount = 0;
    // One tick of Timer1 or Timer2; past 32000 the counter starts again at 0.
    void tick() {
        ++TickCount;
        if (TickCount > 32000) TickCount = 0;
    }
};

}  // namespace varnel
