#include "engine3d/rasterizer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine3d/error_report.h"

namespace {
int g_contextCounter = 0;
}

int pd3DsoftPixelPathPresent() {
    return 1;
}

void pd3DsoftSetViewport(pd3DsoftContext* ctx, int width, int height, float zoom) {
    ctx->xMin = -(width / 2) - 1;
    ctx->xMax = width / 2 - 1;
    ctx->yMin = -(height / 2);
    ctx->yMax = (height + 1) / 2 - 1;
    ctx->width = width;
    ctx->height = height;
    ctx->centreOffset = (height / 2) * width + width / 2;
    ctx->projScale = static_cast<float>(width) * zoom / 2.0f;
}

void pd3DsoftSetZoom(pd3DsoftContext* ctx, float zoom) {
    ctx->projScale = static_cast<float>(ctx->width) * zoom / 2.0f;
}

int Init_pd3DsoftRender(pd3DsoftContext* ctx, uint32_t* screen, int width, int height, float zoom) {
    ctx->id = ++g_contextCounter;
    ctx->screen = screen;
    int entries = width > 0 && height > 0 ? width * height : 0;
    ctx->depthBlock.reset(entries > 0 ? new (std::nothrow) uint16_t[entries] : nullptr);
    ctx->depth = ctx->depthBlock.get();
    ctx->depthSize = ctx->depth ? entries : 0;
    pd3DsoftSetViewport(ctx, width, height, zoom);
    if (reinterpret_cast<uintptr_t>(screen) % 4 != 0) {
        ReportError(2, "screen not aligned in Init_pd3DsoftRender");
        return 0;
    }
    if (ctx->depth == nullptr) {
        ReportError(1, "no memory for zscreen in Init_pd3DsoftRender");
        return 0;
    }
    if (reinterpret_cast<uintptr_t>(ctx->depth) % 4 != 0) {
        ReportError(2, "zscreen not aligned in Init_pd3DsoftRender");
        return 0;
    }
    if (!pd3DsoftPixelPathPresent()) {
        ReportError(8, "No MMX support found!");
        return 0;
    }
    std::fill_n(ctx->depth, entries, uint16_t{0});
    return 1;
}

void pd3DsoftSetScreen(pd3DsoftContext* ctx, uint32_t* screen) {
    ctx->screen = screen;
    if (reinterpret_cast<uintptr_t>(screen) % 4 != 0) {
        ReportError(2, "screen not aligned in pd3DsoftSetScreen");
    } else if (screen == nullptr) {
        ReportError(12, "pd3dsoft_screen was null in pd3DsoftSetScreen");
    }
}

void pd3DsoftFrameStart(pd3DsoftContext* ctx, int clearDepth) {
    if (!clearDepth || ctx->depth == nullptr) return;
    int entries = std::min(ctx->width * ctx->height, ctx->depthSize);
    if (entries > 0) std::memset(ctx->depth, 0, static_cast<size_t>(entries) * sizeof(uint16_t));
}

// Conversions round toward minus infinity explicitly, so no floating-point mode is switched.
void pd3DsoftFrameEnd(pd3DsoftContext*) {}

void pd3DsoftReleaseDepth(pd3DsoftContext* ctx) {
    ctx->depthBlock.reset();
    ctx->depth = nullptr;
    ctx->depthSize = 0;
}

void UV_Tex_Poly(pd3DsoftContext*, int, const pdVector*, const pdTexel*, const pdTexel*, const uint32_t*, int,
                 int, const uint32_t*, int, int, int) {}
