// The clock: hours and minutes drawn with the digit pictures of "_clkfont.bmp".
#pragma once

#include <cstdint>

#include "data/image.h"

struct ClockFont {
    ImageData digit[10];
    int digitWidth = 0;
    int digitHeight = 0;
};

extern ClockFont g_clockFont;

// Local time as hours 0..23 and minutes; replaceable so that tests can fix the time.
using ClockTimeSource = void (*)(int* hours, int* minutes);
void SetClockTimeSource(ClockTimeSource source);  // null restores the system time

// 1 on success.
int LoadClockFont();
void FreeClockFont();
// Draws HH MM at (x, y). With a background picture placed at (0, backgroundTop) of the
// target, each digit cell is first restored from it, so the clock can be redrawn in place.
void DrawClock(uint32_t* target, int width, int height, int x, int y, const ImageData* background = nullptr,
               int backgroundTop = 0);
