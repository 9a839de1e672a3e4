/*
 * Draws overlays straight into the context's 32-bit screen and 16-bit depth buffer: additive
 * sprites, soft-edged lines and polygon outlines built from those lines. Camera-space points are
 * projected by projScale / z around the screen centre. Depth keys are 262144 / z, so a larger key
 * is nearer, and both drawing paths must keep that scale to compare with the same buffer. A sprite
 * is tested once at its centre and leaves the depth buffer unchanged, while a line tests each
 * pixel and writes its key. The screen and depth block must be set in the context beforehand.
 */
#include "engine3d/sprites.h"

#include <algorithm>
#include <cstdint>

#include "engine3d/error_report.h"
#include "engine3d/raster_math.h"

namespace {

using engine3d::AddSaturate4;
using engine3d::FloorI64;
using engine3d::TruncInt;

// Draws the texture scaled by fx, fy with its top-left corner at (left, top), adding it
// onto the target with unsigned saturation; 16.16 source stepping from the texel corner.
void SpriteBlit(pd3DsoftContext* ctx, int64_t left, int64_t top, const uint32_t* pixels, int texWidth,
                int texHeight, float fx, float fy) {
    const int64_t width = ctx->width, height = ctx->height;
    int64_t w = TruncInt(static_cast<float>(texWidth) * fx);
    int64_t h = TruncInt(static_cast<float>(texHeight) * fy);
    // Sizes are whole pixels here, so a sprite scaled below one pixel either way draws nothing.
    if (left + w <= 0 || top + h <= 0 || left >= width || top >= height || w < 1 || h < 1) return;
    float ux = 1.0f / fx;
    float uy = 1.0f / fy;
    int64_t skipRows = 0, skipCols = 0;
    // Rows cut off above the screen become skipped texel rows: with fy = 2 and top = -10, uy is
    // 0.5, so five texel rows are skipped and h shrinks by ten.
    if (top < 0) {
        skipRows = TruncInt(static_cast<float>(-top) * uy);
        h -= -top;
        top = 0;
    }
    h = std::min(h, height - top);
    w = std::min(w, width - left);
    if (left < 0) {
        skipCols = TruncInt(static_cast<float>(-left) * ux);
        w -= -left;
        left = 0;
    }
    // Source texels per target pixel in 16.16: at fx = 2 the step is 32768, so x = 3 reads texel
    // 98304 >> 16 = 1.
    const int64_t stepX = FloorI64(ux * 65536.0f);
    const int64_t stepY = FloorI64(uy * 65536.0f);
    // Stepping the fraction with carries reaches exactly (i * step) >> 16 after i steps, so
    // the last texel is known beforehand and the blit never reads past the texture.
    while (w > 0 && skipCols + (((w - 1) * stepX) >> 16) >= texWidth) --w;
    while (h > 0 && skipRows + (((h - 1) * stepY) >> 16) >= texHeight) --h;
    // Trimming can use up the whole sprite, hence a second emptiness test.
    if (w < 1 || h < 1 || skipCols < 0 || skipRows < 0) return;

    uint32_t* dst = ctx->screen + top * width + left;
    [[maybe_unused]] const bool simd = pd3DsoftSimdEnabled() != 0;
    for (int64_t y = 0; y < h; ++y, dst += width) {
        const uint32_t* src = pixels + (skipRows + ((y * stepY) >> 16)) * texWidth + skipCols;
        int64_t x = 0;
#if defined(VORK_ENGINE3D_SSE2)
        // Texels are fetched one by one because scaling makes their source positions uneven; the
        // scalar loop below finishes the last w % 4 pixels, or the whole row when SIMD is off.
        for (; simd && x + 4 <= w; x += 4) {
            __m128i t = _mm_set_epi32(static_cast<int>(src[((x + 3) * stepX) >> 16]),
                                      static_cast<int>(src[((x + 2) * stepX) >> 16]),
                                      static_cast<int>(src[((x + 1) * stepX) >> 16]),
                                      static_cast<int>(src[(x * stepX) >> 16]));
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_adds_epu8(d, t));
        }
#endif
        for (; x < w; ++x) dst[x] = AddSaturate4(dst[x], src[(x * stepX) >> 16]);
    }
}

// Per byte (a * wa + b * wb) >> 8.
uint32_t Blend(uint32_t a, int wa, uint32_t b, int wb) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The weights must not sum to more than 256, or a byte would overflow and be cut by the
        // mask.
        uint32_t v = (((a >> shift) & 0xFF) * wa + ((b >> shift) & 0xFF) * wb) >> 8;
        out |= (v & 0xFF) << shift;
    }
    return out;
}

// Moves the end (x, y, k) onto the bound along the line toward (ox, oy, ok); along x when
// alongX, else along y.
void MoveOnto(float& x, float& y, float& k, float ox, float oy, float ok, float bound, bool alongX) {
    // A reference to the coordinate being clipped; it is overwritten last because t needs the old
    // value. Moving c = -3 toward oc = 5 with bound 1 gives t = 4 / 8 = 0.5, so the other
    // coordinate and the key move halfway too.
    float& c = alongX ? x : y;
    float oc = alongX ? ox : oy;
    float t = (bound - c) / (oc - c);
    if (alongX) {
        y += t * (oy - y);
    } else {
        x += t * (ox - x);
    }
    k += t * (ok - k);
    c = bound;
}

// An anti-aliased, depth-tested line about two pixels wide.
}  // namespace

// Sorts and clips by x, then by y, and finally steps one pixel at a time along the longer axis in
// 16.16.
void pd3DsoftLine(pd3DsoftContext* ctx, float x0, float y0, float x1, float y1, float k0, float k1,
                  uint32_t colour) {
    const int width = ctx->width, height = ctx->height;
    const float right = static_cast<float>(width - 1), bottom = static_cast<float>(height - 1);
    x0 += 1.0f, y0 += 1.0f, x1 += 1.0f, y1 += 1.0f;

    // With the ends in x order, only the first can need the left clip and only the second the
    // right one. The early return leaves x1 at 1 or more, so the left clip never divides by zero.
    if (x0 > x1) std::swap(x0, x1), std::swap(y0, y1), std::swap(k0, k1);
    float dkdx = x0 != x1 ? (k1 - k0) / (x1 - x0) : 0.0f;
    if (x1 < 1.0f || x0 > right) return;
    if (x0 < 1.0f) MoveOnto(x0, y0, k0, x1, y1, k1, 1.0f, true);
    if (x1 > right) MoveOnto(x1, y1, k1, x0, y0, k0, right, true);

    // Clipping by x may have moved both ends, so the y order and the key slope are taken from the
    // clipped line.
    if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1), std::swap(k0, k1);
    float dkdy = y0 != y1 ? (k1 - k0) / (y1 - y0) : 0.0f;
    if (y1 < 1.0f || y0 > bottom) return;
    if (y0 < 1.0f) MoveOnto(x0, y0, k0, x1, y1, k1, 1.0f, false);
    if (y1 > bottom) MoveOnto(x1, y1, k1, x0, y0, k0, bottom, false);

    int X0 = TruncInt(x0), Y0 = TruncInt(y0), X1 = TruncInt(x1), Y1 = TruncInt(y1);
    int dx = X1 - X0, dy = Y1 - Y0;
    const int64_t total = static_cast<int64_t>(width) * height;
    uint32_t* scr = ctx->screen;
    uint16_t* zb = ctx->depth;
    // Both ends fall on one pixel; handling it here also keeps steps from being zero in the
    // divisions below.
    if (dx == 0 && dy == 0) {
        int64_t index = static_cast<int64_t>(Y0) * width + X0;
        int64_t key = TruncInt(k0);
        if (index >= 0 && index < total && key >= zb[index]) {
            zb[index] = static_cast<uint16_t>(key);
            scr[index] = colour;
        }
        return;
    }
    int major, minor, steps, majorStride, offset;
    int64_t minorStep, key, keyStep;
    if (std::abs(dx) > std::abs(dy)) {
        // The y sort may have left X0 right of X1. Walking starts at the smaller x, so the minor
        // delta changes sign with the ends: X from 9 to 5 with dy = 2 walks 5 to 9 with sdy = -2,
        // a minorStep of -32768.
        bool fromFirst = X0 <= X1;
        major = fromFirst ? X0 : X1;
        minor = fromFirst ? Y0 : Y1;
        int sdy = fromFirst ? dy : -dy;
        steps = std::abs(dx);
        minorStep = static_cast<int64_t>(sdy) * 65536 / steps;
        key = static_cast<int64_t>(TruncInt(fromFirst ? k0 : k1)) << 16;
        keyStep = FloorI64(dkdx * 65536.0f);
        majorStride = 1;
        // Distance to the neighbouring pixel across the line: one row for a mostly horizontal
        // line, one column otherwise. The loop also uses it to tell the two cases apart.
        offset = width;
    } else {
        bool fromFirst = Y0 <= Y1;
        major = fromFirst ? Y0 : Y1;
        minor = fromFirst ? X0 : X1;
        int sdx = fromFirst ? dx : -dx;
        steps = std::abs(dy);
        minorStep = static_cast<int64_t>(sdx) * 65536 / steps;
        key = static_cast<int64_t>(TruncInt(fromFirst ? k0 : k1)) << 16;
        keyStep = FloorI64(dkdy * 65536.0f);
        majorStride = width;
        offset = 1;
    }
    int64_t minorPos = static_cast<int64_t>(minor) << 16;
    // Runs steps times, so the pixel at the far end is not drawn.
    for (int i = 0; i < steps; ++i, ++major, minorPos += minorStep, key += keyStep) {
        int64_t m = minorPos >> 16;
        int64_t index = offset == 1 ? static_cast<int64_t>(major) * majorStride + m
                                    : m * width + static_cast<int64_t>(major);
        // Keeps index - offset and index + offset inside both buffers; the line ends at the first
        // pixel that fails this.
        if (index < offset || index >= total - offset) return;
        // Top eight bits of the minor fraction, which say how far the line lies toward the next
        // pixel.
        int w = static_cast<int>((minorPos >> 8) & 0xFF);
        int64_t K = key >> 16;
        auto solid = [&](int64_t at) {
            // Ties pass, so a line lying on a surface of equal depth shows.
            if (K >= zb[at]) {
                zb[at] = static_cast<uint16_t>(K);
                scr[at] = colour;
            }
        };
        solid(index);
        // Close to a pixel centre the line is two solid pixels, with no blending.
        if (w <= 16) {
            solid(index - offset);
        } else if (w <= 240) {
            int64_t before = index - offset, after = index + offset;
            // The two neighbours share the colour by distance: w = 64 gives the one before 191
            // parts and the one after 64. The test is strict here, so soft edges lose ties. Only
            // the neighbour with the larger share takes the new key.
            if (K > zb[before]) {
                if (w <= 128) zb[before] = static_cast<uint16_t>(K);
                scr[before] = Blend(scr[before], w, colour, 255 - w);
            }
            if (K > zb[after]) {
                if (w > 128) zb[after] = static_cast<uint16_t>(K);
                scr[after] = Blend(scr[after], 255 - w, colour, w);
            }
        } else {
            solid(index + offset);
        }
    }
}

void Additive3DSprite(pd3DsoftContext* ctx, const pdVector& centre, float width, float height,
                      const uint32_t* pixels, int texWidth, int texHeight) {
    if (pixels == nullptr) return ReportError(12, "tex was null in Additive3DSprite");
    if (ctx->screen == nullptr) return ReportError(12, "pd3dsoft_screen was null in Additive3DSprite");
    if (ctx->depth == nullptr || texWidth < 1 || texHeight < 1) return;
    // Written as a negation so that a NaN depth is rejected as well; it also keeps the divisions
    // by z away from zero.
    if (!(centre.z >= kNearPlane)) return;
    const float s = ctx->projScale;
    float cx = s * centre.x / centre.z + static_cast<float>(ctx->width / 2);
    float cy = s * centre.y / centre.z + static_cast<float>(ctx->height / 2);
    // A centre outside the screen is tested against the nearest edge pixel, so a partly visible
    // sprite can still be drawn.
    int col = std::clamp(TruncInt(cx), 0, ctx->width - 1);
    int row = std::clamp(TruncInt(cy), 0, ctx->height - 1);
    // For z = 100 this is 41943 >> 4 = 2621, on the same scale as the line keys.
    int64_t spriteKey = FloorI64(4194304.0f / centre.z) >> 4;
    // One test decides for the whole sprite, and equal depth hides it.
    if (!(ctx->depth[static_cast<int64_t>(row) * ctx->width + col] < spriteKey)) return;
    float sw = s * width / centre.z;
    float sh = s * height / centre.z;
    float fx = sw / static_cast<float>(texWidth);
    float fy = sh / static_cast<float>(texHeight);
    int left = TruncInt(cx - sw / 2.0f);
    int top = TruncInt(cy - sh / 2.0f);
    SpriteBlit(ctx, left, top, pixels, texWidth, texHeight, fx, fy);
}

void pd3DsoftOutlineTri(pd3DsoftContext* ctx, int count, const pdVector* vertices, const uint32_t* pixels,
                        int mode) {
    if (ctx->screen == nullptr) return ReportError(12, "pd3dsoft_screen was null in Additive3DSprite");
    if (pixels == nullptr) return ReportError(12, "tex was null in outline triangle");
    if (ctx->depth == nullptr || vertices == nullptr || count < 3 || count > 50) return;
    // Mode 3 draws either facing. Otherwise the sign of a . (b x c) over the first three vertices
    // gives the facing, with zero counted as front: odd modes skip front faces, even modes skip
    // back faces.
    if (mode != 3) {
        const pdVector &a = vertices[0], &b = vertices[1], &c = vertices[2];
        float d =
            a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x);
        bool front = d <= 0.0f;
        if ((mode & 1) ? front : !front) return;
    }
    // One vertex before the near plane drops the whole outline. At z = 5 the key is 52428, so the
    // keys fit in 16 bits.
    for (int i = 0; i < count; ++i) {
        if (!(vertices[i].z >= kNearPlane)) return;
    }
    const float s = ctx->projScale;
    float sx[50], sy[50], key[50];
    for (int i = 0; i < count; ++i) {
        sx[i] = s * vertices[i].x / vertices[i].z;
        sy[i] = s * vertices[i].y / vertices[i].z;
        key[i] = 262144.0f / vertices[i].z;
    }
    // Compares with the clip window before the half-size shift, since its bounds are relative to
    // the screen centre.
    auto inside = [&](int i) {
        return sx[i] >= static_cast<float>(ctx->xMin) && sx[i] <= static_cast<float>(ctx->xMax) &&
               sy[i] >= static_cast<float>(ctx->yMin) && sy[i] <= static_cast<float>(ctx->yMax);
    };
    // The first texel alone colours the outline.
    const uint32_t colour = pixels[0];
    const float hw = static_cast<float>(ctx->width / 2), hh = static_cast<float>(ctx->height / 2);
    for (int i = 0; i < count; ++i) {
        int j = (i + 1) % count;
        // An edge needs at least one end in the window; pd3DsoftLine then clips the other.
        if (!inside(i) && !inside(j)) continue;
        pd3DsoftLine(ctx, hw + sx[i], hh + sy[i], hw + sx[j], hh + sy[j], key[i], key[j], colour);
    }
}
