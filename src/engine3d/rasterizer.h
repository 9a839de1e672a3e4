// The software polygon rasterizer: near-plane and screen clipping, projection, culling and
// span filling with a 16-bit depth buffer.
#pragma once

#include <cstdint>
#include <memory>

#include "engine3d/vecmath.h"

// Per-device rasterizer state.
struct pd3DsoftContext {
    int id = 0;
    int xMin = 0;  // -(width / 2) - 1: a span covers the pixels strictly right of its left edge
    int xMax = 0;
    int yMin = 0;
    int yMax = 0;
    int width = 0;
    int height = 0;
    int centreOffset = 0;  // index of the screen centre pixel
    float projScale = 0.0f;
    uint32_t* screen = nullptr;
    std::unique_ptr<uint16_t[]> depthBlock;
    uint16_t* depth = nullptr;
    int depthSize = 0;  // entries of the depth block
};

// A texture coordinate pair in texels: row (down the height) and column (across the width).
struct pdTexel {
    float row = 0.0f;
    float column = 0.0f;
};

// Polygon types of UV_Tex_Poly.
enum pdPolyType {
    kPolyPersp = 0,
    kPolyAffine = 1,
    kPolyPerspHalf = 2,
    kPolyAffineHalf = 3,
    kPolyAffineAdd2 = 4,
    kPolyAffineSub2 = 5,
    kPolyPerspAdd2 = 6,
    kPolyPerspSub2 = 7,
    kPolyPerspAdditive = 8,
    kPolyAffineAdditive = 9,
};

constexpr float kNearPlane = 5.0f;

int Init_pd3DsoftRender(pd3DsoftContext* ctx, uint32_t* screen, int width, int height, float zoom);
void pd3DsoftSetScreen(pd3DsoftContext* ctx, uint32_t* screen);
// Clip window, size, centre offset and projection scale for a block of width x height.
void pd3DsoftSetViewport(pd3DsoftContext* ctx, int width, int height, float zoom);
void pd3DsoftSetZoom(pd3DsoftContext* ctx, float zoom);
// Start of a frame; clears the width x height depth entries when asked.
void pd3DsoftFrameStart(pd3DsoftContext* ctx, int clearDepth);
void pd3DsoftFrameEnd(pd3DsoftContext* ctx);
void pd3DsoftReleaseDepth(pd3DsoftContext* ctx);

// Draws one convex polygon given in camera space (z away from the eye, y down the screen).
// pairs2, pixels2, w2 and h2 are used only by types 4 to 7.
void UV_Tex_Poly(pd3DsoftContext* ctx, int count, const pdVector* vertices, const pdTexel* pairs1,
                 const pdTexel* pairs2, const uint32_t* pixels1, int w1, int h1, const uint32_t* pixels2,
                 int w2, int h2, int type);

// 1 when the build's span code is present: the SIMD path or the portable one, so the engine
// starts on every processor.
int pd3DsoftPixelPathPresent();
// 1 when the SIMD span loops are built in.
int pd3DsoftSimdBuilt();
// Switches the SIMD span loops and the converters built for newer processors off (0) or back
// on; both give the same bytes. For comparing the two paths in tests and benchmarks.
void pd3DsoftSetSimd(int enabled);
int pd3DsoftSimdEnabled();
// Switches only the converters built for newer processors (BMI2 and AVX2) off (0) or back on,
// leaving the SIMD span loops as they are. Returns whether this processor runs them at all.
int pd3DsoftSetNewerConverters(int enabled);
// Every path back on and context numbers counted from 1 again.
void pd3DsoftResetState();
