// The one clock of the program, in milliseconds. Tests replace it to drive time exactly.
#pragma once

#include <cstdint>

using ClockFunction = uint64_t (*)();

uint64_t ClockMilliseconds();
// Null puts the real clock back.
void SetClockFunction(ClockFunction clock);
int ClockIsReplaced();
