/*
 * Draws the time as four digit pictures cut from one bitmap strip. LoadClockFont fills the shared
 * g_clockFont, and DrawClock asks the current time source on each call and draws from that font.
 * Before loading and after freeing, the cell size is 0 and DrawClock returns without drawing.
 */
#include "screens/clock.h"

#include <ctime>

#include "display/pixels.h"

ClockFont g_clockFont;

namespace {

void SystemTime(int* hours, int* minutes) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // If the conversion fails, the zeroed structure stays and the clock shows 00 00.
    if (std::tm* t = std::localtime(&now)) local = *t;
    *hours = local.tm_hour;
    *minutes = local.tm_min;
}

ClockTimeSource g_timeSource = SystemTime;

}  // namespace

void SetClockTimeSource(ClockTimeSource source) {
    g_timeSource = source ? source : SystemTime;
}

int LoadClockFont() {
    ImagePtr strip = LoadBMP("_clkfont.bmp");
    if (!strip || strip->width < 10 || strip->height <= 0) return 0;
    // Ten equal cells, rounded down: a strip 105 pixels wide gives cells of 10, and its last 5
    // columns are unused.
    int w = strip->width / 10;
    int h = strip->height;
    for (int d = 0; d < 10; d++) {
        ImageData& digit = g_clockFont.digit[d];
        digit.width = w;
        digit.height = h;
        digit.pixels.assign(static_cast<size_t>(w) * h, 0);
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                // Source rows advance by the full strip width, not by ten cells, because the strip
                // may have spare columns.
                digit.pixels[static_cast<size_t>(y) * w + x] =
                    strip->pixels[static_cast<size_t>(y) * strip->width + d * w + x];
            }
        }
    }
    g_clockFont.digitWidth = w;
    g_clockFont.digitHeight = h;
    return 1;
}

void FreeClockFont() {
    for (ImageData& digit : g_clockFont.digit) digit = ImageData{};
    g_clockFont.digitWidth = 0;
    g_clockFont.digitHeight = 0;
}

void DrawClock(uint32_t* target, int width, int height, int x, int y, const ImageData* background,
               int backgroundTop) {
    const int w = g_clockFont.digitWidth;
    const int h = g_clockFont.digitHeight;
    if (w <= 0 || h <= 0) return;
    int hours = 0, minutes = 0;
    g_timeSource(&hours, &minutes);
    // The remainders keep each index within the ten pictures; 9:05 gives 0, 9, 0, 5.
    const int digits[4] = {hours / 10 % 10, hours % 10, minutes / 10 % 10, minutes % 10};
    // One pixel separates the digits of a pair and two separate hours from minutes: with x = 0 and
    // w = 10 the cells start at 0, 11, 23 and 34.
    const int columns[4] = {x, x + w + 1, x + 2 * w + 3, x + 3 * w + 4};
    for (int i = 0; i < 4; i++) {
        int cx = columns[i];
        if (background && !background->pixels.empty()) {
            for (int py = y; py < y + h; py++) {
                // The background starts at target column 0, so only the row is shifted: with
                // backgroundTop 430, target row 440 comes from picture row 10. Pixels outside
                // either picture are skipped.
                int by = py - backgroundTop;
                if (py < 0 || py >= height || by < 0 || by >= background->height) continue;
                for (int px = cx; px < cx + w; px++) {
                    if (px < 0 || px >= width || px >= background->width) continue;
                    target[static_cast<size_t>(py) * width + px] =
                        background->pixels[static_cast<size_t>(by) * background->width + px];
                }
            }
        }
        const ImageData& digit = g_clockFont.digit[digits[i]];
        BlitAdditive(target, width, height, cx, y, digit.pixels.data(), digit.width, digit.height);
    }
}
