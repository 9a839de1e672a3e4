// Helpers shared by the engine tests: a fresh error report, a bound rasterizer target and
// solid textures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/error_report.h"
#include "engine3d/rasterizer.h"

inline std::string ErrorLog() {
    return GetErrorLog();
}

// A rasterizer context bound to its own screen. With a 640-wide target the projection scale
// is 320, so a camera-space point (x, y, 320) lands on screen position (x, y) from the centre.
struct RasterTarget {
    pd3DsoftContext ctx;
    std::vector<uint32_t> screen;
    int width, height;

    explicit RasterTarget(int w = 640, int h = 480, uint32_t background = 0)
        : screen(w * h, background), width(w), height(h) {
        ResetErrorReport();
        EXPECT_EQ(Init_pd3DsoftRender(&ctx, nullptr, w, h, 1.0f), 1);
        pd3DsoftSetScreen(&ctx, screen.data());
        pd3DsoftSetViewport(&ctx, w, h, 1.0f);
        pd3DsoftFrameStart(&ctx, 1);
    }

    // Pixel at a position relative to the screen centre.
    uint32_t At(int c, int r) const { return screen[(height / 2 + r) * width + width / 2 + c]; }
    uint16_t DepthAt(int c, int r) const { return ctx.depth[(height / 2 + r) * width + width / 2 + c]; }

    int CountNot(uint32_t background) const {
        int n = 0;
        for (uint32_t p : screen) n += p != background;
        return n;
    }
};

inline std::vector<uint32_t> Solid(int w, int h, uint32_t colour) {
    return std::vector<uint32_t>(w * h, colour);
}

// A camera-space vertex that projects onto screen offset (sx, sy) at depth z for scale 320.
inline pdVector AtScreen(float sx, float sy, float z = 320.0f) {
    return {sx * z / 320.0f, sy * z / 320.0f, z};
}
