#include "display/app_icon.h"

#include <algorithm>
#include <cmath>

namespace {

struct Colour {
    float r, g, b;
};

// Shapes in a unit square, y growing downward.
bool InRoundRect(float x, float y, float x0, float y0, float x1, float y1, float radius) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    float cx = std::clamp(x, x0 + radius, x1 - radius);
    float cy = std::clamp(y, y0 + radius, y1 - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

float SegmentDistance(float x, float y, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    float px = ax + t * dx - x, py = ay + t * dy - y;
    return std::sqrt(px * px + py * py);
}

// The colour at a point, or false where the icon is transparent. Painted back to front.
bool Sample(float x, float y, Colour* out) {
    constexpr float kEdge0 = 0.07f, kEdge1 = 0.93f, kNotch = 0.11f;
    // The disk's body, with the write-protect corner cut off at the top right.
    if (!InRoundRect(x, y, kEdge0, kEdge0, kEdge1, kEdge1, 0.06f)) return false;
    if (x - y > kEdge1 - kEdge0 - kNotch) return false;
    float shade = (y - kEdge0) / (kEdge1 - kEdge0);
    *out = {0.17f - 0.07f * shade, 0.24f - 0.09f * shade, 0.45f - 0.17f * shade};
    // The metal shutter with its slot.
    if (x >= 0.28f && x <= 0.70f && y >= kEdge0 && y <= 0.36f) {
        *out = {0.80f, 0.82f, 0.86f};
        if (x >= 0.54f && x <= 0.64f && y >= 0.12f && y <= 0.31f) *out = {0.15f, 0.20f, 0.38f};
        return true;
    }
    // The label, and the V written on it.
    if (InRoundRect(x, y, 0.17f, 0.46f, 0.83f, 0.93f, 0.04f)) {
        *out = {0.96f, 0.94f, 0.89f};
        constexpr float kHalfStroke = 0.058f;
        if (SegmentDistance(x, y, 0.33f, 0.54f, 0.50f, 0.85f) <= kHalfStroke ||
            SegmentDistance(x, y, 0.67f, 0.54f, 0.50f, 0.85f) <= kHalfStroke) {
            *out = {1.0f, 0.52f, 0.10f};
        }
    }
    return true;
}

uint32_t Channel(float value, int shift) {
    return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)) << shift;
}

}  // namespace

std::vector<uint32_t> DrawAppIcon(int size) {
    if (size < 1) return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size, 0);
    // Small sizes need more samples per pixel for smooth edges.
    const int grid = size <= 32 ? 8 : 4;
    const float step = 1.0f / (static_cast<float>(size) * grid);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sy = 0; sy < grid; ++sy) {
                for (int sx = 0; sx < grid; ++sx) {
                    Colour c;
                    if (!Sample((px * grid + sx + 0.5f) * step, (py * grid + sy + 0.5f) * step, &c)) continue;
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    ++covered;
                }
            }
            if (!covered) continue;
            float n = static_cast<float>(covered);
            pixels[static_cast<size_t>(py) * size + px] =
                Channel(n / (grid * grid), 24) | Channel(r / n, 16) | Channel(g / n, 8) | Channel(b / n, 0);
        }
    }
    return pixels;
}
