/*
 * Applies a per-channel formula to a rectangle of 0x00RRGGBB pixels, in place. The public
 * functions differ in their formula and their checks; the shared loop clips the rectangle, splits
 * each pixel, calls the formula with the channel value and its index (0 red, 1 green, 2 blue), and
 * packs the results again.
 */
#include "screens/area_color.h"

#include <algorithm>
#include <cstdio>

#include "core/fatal_error.h"

namespace {

// After clipping, a rectangle that is inverted or wholly outside leaves the loops with nothing to
// do. The operation must return 0..255, or its bits would spill into the neighbouring channel. The
// top byte of each written pixel becomes 0.
template <typename ChannelOp>
void ForEachPixel(uint32_t* target, int width, int height, int x1, int y1, int x2, int y2, ChannelOp op) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width);
    y2 = std::min(y2, height);
    for (int y = y1; y < y2; y++) {
        uint32_t* row = target + static_cast<long>(y) * width;
        for (int x = x1; x < x2; x++) {
            uint32_t p = row[x];
            int r = op(static_cast<int>((p >> 16) & 0xFF), 0);
            int g = op(static_cast<int>((p >> 8) & 0xFF), 1);
            int b = op(static_cast<int>(p & 0xFF), 2);
            row[x] =
                (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
        }
    }
}

}  // namespace

void BlendAreaColor(uint32_t* target, int width, int height, int x1, int y1, int x2, int y2, int red,
                    int green, int blue) {
    const int k[3] = {red, green, blue};
    // A channel of 200 blended with 100 becomes 150.
    ForEachPixel(target, width, height, x1, y1, x2, y2,
                 [&](int c, int i) { return std::clamp((c + k[i]) / 2, 0, 255); });
}

void BrightenArea(uint32_t* target, int width, int height, int x1, int y1, int x2, int y2, int red, int green,
                  int blue) {
    if (x1 < 0 || y1 < 0 || x2 >= width || y2 >= height) {
        char text[256];
        std::snprintf(text, sizeof text, "bad coords in bright area: w=%i, h=%i, x1=%i,y1=%i, x2=%i,y2=%i",
                      width, height, x1, y1, x2, y2);
        FatalError(text);
        return;
    }
    // Tested after the coordinates, so an empty rectangle in a bad place is still reported.
    if (x1 >= x2 || y1 >= y2) return;
    const int k[3] = {red, green, blue};
    // 200 plus 100 stops at 255.
    ForEachPixel(target, width, height, x1, y1, x2, y2,
                 [&](int c, int i) { return std::clamp(c + k[i], 0, 255); });
}

void DarkenArea(uint32_t* target, int width, int height, int x1, int y1, int x2, int y2, int red, int green,
                int blue) {
    const int k[3] = {red, green, blue};
    // 50 minus 100 stops at 0.
    ForEachPixel(target, width, height, x1, y1, x2, y2,
                 [&](int c, int i) { return std::clamp(c - k[i], 0, 255); });
}
