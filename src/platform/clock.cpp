/*
 * Reads SDL's millisecond tick count unless a replacement function is set, which then answers
 * instead.
 */
#include "platform/clock.h"

#include <SDL.h>

namespace {
ClockFunction g_clock = nullptr;
}

uint64_t ClockMilliseconds() {
    return g_clock ? g_clock() : SDL_GetTicks64();
}
void SetClockFunction(ClockFunction clock) {
    g_clock = clock;
}
int ClockIsReplaced() {
    return g_clock != nullptr;
}
