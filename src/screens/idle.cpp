/*
 * Turns the clock's position within a tick into a bounded wait for events.
 */
#include "screens/idle.h"

#include "platform/clock.h"
#include "platform/events.h"

namespace {
constexpr int kTickMs = 20;
}

void WaitIdle() {
    // At 1007 ms this gives 20 - 7 = 13; an exact multiple gives the full 20, so the wait is never
    // 0.
    int untilNextTick = kTickMs - static_cast<int>(ClockMilliseconds() % kTickMs);
    WaitForEvent(untilNextTick);
}
