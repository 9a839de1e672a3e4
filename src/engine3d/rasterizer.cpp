#include "engine3d/rasterizer.h"

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cstring>
#include <new>
#include <vector>

#include "engine3d/error_report.h"
#include "engine3d/raster_math.h"

namespace {
int g_contextCounter = 0;
bool g_simdEnabled = true;
bool g_newerEnabled = true;
}  // namespace

int pd3DsoftPixelPathPresent() {
    return 1;
}

int pd3DsoftSimdBuilt() {
#if defined(VORK_ENGINE3D_SSE2)
    return 1;
#else
    return 0;
#endif
}

void pd3DsoftSetSimd(int enabled) {
    g_simdEnabled = enabled != 0;
}

void pd3DsoftResetState() {
    g_contextCounter = 0;
    g_simdEnabled = true;
    g_newerEnabled = true;
}

// The run-time switch counts only if the vector loops were compiled in; a portable build returns 0
// whatever was set.
int pd3DsoftSimdEnabled() {
    return g_simdEnabled && pd3DsoftSimdBuilt();
}

// Sets the window in coordinates whose origin is the centre pixel. For 640 x 480, x runs from -321
// to 319, y from -240 to 239 and centreOffset is 240 * 640 + 320 = 153920, so row -240, column
// -320 is index 0. The spans index screen and depth by these numbers alone, so the area must not
// exceed the buffers in use.
void pd3DsoftSetViewport(pd3DsoftContext* ctx, int width, int height, float zoom) {
    // One less than the leftmost column, because a span starts strictly right of its left edge: an
    // edge clipped to -321 first draws column -320.
    ctx->xMin = -(width / 2) - 1;
    ctx->xMax = width / 2 - 1;
    ctx->yMin = -(height / 2);
    ctx->yMax = (height + 1) / 2 - 1;
    ctx->width = width;
    ctx->height = height;
    ctx->centreOffset = (height / 2) * width + width / 2;
    // Pixels per unit of x/z. At zoom 1 and width 640 this is 320, so a point with x equal to z
    // lands 320 pixels right of the centre. The same scale serves y, which keeps the picture's
    // proportions.
    ctx->projScale = static_cast<float>(width) * zoom / 2.0f;
}

// Uses the width stored by pd3DsoftSetViewport, so the viewport must be set first. The window
// bounds do not depend on zoom and stay as they are.
void pd3DsoftSetZoom(pd3DsoftContext* ctx, float zoom) {
    ctx->projScale = static_cast<float>(ctx->width) * zoom / 2.0f;
}

// Prepares a context for a target of the given size. The viewport and pointers are filled in
// before the checks, so a return of 0 still leaves the context partly set; only a return of 1
// means that the depth buffer exists and is cleared.
int Init_pd3DsoftRender(pd3DsoftContext* ctx, uint32_t* screen, int width, int height, float zoom) {
    ctx->id = ++g_contextCounter;
    ctx->screen = screen;
    // A zero or negative size gives no entries, which leaves depth null and ends in the memory
    // error below.
    int entries = width > 0 && height > 0 ? width * height : 0;
    // The nothrow form returns null when memory runs out, so the failure is reported below rather
    // than thrown.
    ctx->depthBlock.reset(entries > 0 ? new (std::nothrow) uint16_t[entries] : nullptr);
    // depth is a plain alias of depthBlock, which owns the memory; the two must change together,
    // as in pd3DsoftReleaseDepth.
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
    // Zero is the farthest value, and the depth test passes for key >= stored, so a cleared entry
    // accepts any pixel.
    std::fill_n(ctx->depth, entries, uint16_t{0});
    return 1;
}

// Stores the pointer before checking it, so a rejected one stays in the context. Null passes the
// alignment test and is caught by the second branch; UV_Tex_Poly refuses to draw while the screen
// is null.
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
    // The viewport can change after the block was allocated, so the clear covers the smaller of
    // the window's area and the allocated size.
    int entries = std::min(ctx->width * ctx->height, ctx->depthSize);
    if (entries > 0) std::memset(ctx->depth, 0, static_cast<size_t>(entries) * sizeof(uint16_t));
}

// Each polygon sets and restores the rounding mode itself (see UV_Tex_Poly), so that nothing
// else the frame runs between start and end rounds differently.
void pd3DsoftFrameEnd(pd3DsoftContext*) {}

// Frees the depth buffer. With depth null, UV_Tex_Poly returns without drawing and
// pd3DsoftFrameStart skips the clear, until Init_pd3DsoftRender allocates again.
void pd3DsoftReleaseDepth(pd3DsoftContext* ctx) {
    ctx->depthBlock.reset();
    ctx->depth = nullptr;
    ctx->depthSize = 0;
}

namespace {

using engine3d::FloorI64;
using engine3d::FloorInt;
using engine3d::ToFraction;

// Size of the vertex array in the scan converter. The limit is checked on the caller's count and
// again in the converter, since clipping can add vertices in between.
constexpr int kMaxConvertVertices = 50;
// Room for the clipping buffers. The near-plane cut emits at most two vertices per input edge, so
// 50 vertices give no more than 100 and need no check there.
constexpr int kWorkVertices = 128;
// Scale of the depth key, 2^34 / z. At the near plane z = 5 it gives 3435973836, which still fits
// 32 bits, whereas z = 4 would reach 2^32. The upper 16 bits go to the depth buffer: 52428 at z =
// 5 and 52 at z = 5000.
constexpr float kTwo34 = 17179869184.0f;
// Texture coordinates are carried in 1/65536 texel.
constexpr float kFixed = 65536.0f;

// Carried values per vertex: texture 1 row and column, depth, texture 2 row and column.
enum { kR1 = 0, kC1 = 1, kDepth = 2, kR2 = 3, kC2 = 4, kCarried = 5 };

// A vertex before projection, with texture rows and columns in texels. The second pair stays zero
// for one-texture polygons.
struct CamVertex {
    float x, y, z;
    float r1, c1, r2, c2;
};

// A projected vertex: sx and sy are pixels from the window centre, sy growing with the row number.
// For affine types v holds texels * 65536 and 2^34 / z; for perspective types it holds texels *
// 65536 / z and 1 / z, which are linear across the screen.
struct ScreenVertex {
    float sx, sy;
    float v[kCarried];
};

// Shift amounts that turn wrapping 32-bit fractions into a texel index; the full 32-bit range
// spans the texture once. With height 64, shiftRow is 26 and fracRow 10: row 3.5 is 229376 in
// 1/65536 texel, shifted left by 10 gives 234881024, and shifted right by 26 gives row 3.
struct TexInfo {
    const uint32_t* pixels;
    int log2W;
    int shiftRow;  // 32 - log2 H: fraction to texel row
    int shiftCol;  // 32 - log2 W
    int fracRow;   // 16 - log2 H: 1/65536 texel to fraction
    int fracCol;
};

// Rounds down, so 64 gives 6 and 100 also gives 6. Texel addressing uses shifts in place of the
// real width, so texture sides have to be powers of two.
int Log2(int v) {
    return v > 1 ? static_cast<int>(std::bit_width(static_cast<unsigned>(v))) - 1 : 0;
}

TexInfo MakeTexInfo(const uint32_t* pixels, int w, int h) {
    int lw = Log2(w);
    int lh = Log2(h);
    return {pixels, lw, 32 - lh, 32 - lw, 16 - lh, 16 - lw};
}

// Pixel operations of the span fillers, chosen per polygon so that the inner loops carry no
// branch on the type. The vector forms do the same arithmetic on four pixels at once.
#if defined(VORK_ENGINE3D_SSE2)
inline __m128i KeepTopOf(__m128i s, __m128i top) {
    // Blue, green and red come from s and the top byte from top, as in the plain AddSaturate and
    // SubSaturate.
    const __m128i low = _mm_set1_epi32(0x00FFFFFF);
    return _mm_or_si128(_mm_and_si128(s, low), _mm_andnot_si128(low, top));
}
#endif

struct OpCopy {
    static constexpr bool kWriteDepth = true;
    static uint32_t Apply(uint32_t, uint32_t t) { return t; }
#if defined(VORK_ENGINE3D_SSE2)
    static __m128i ApplyV(__m128i, __m128i t) {
        return t;
    }
#endif
};
struct OpHalf {
    static constexpr bool kWriteDepth = true;
    static uint32_t Apply(uint32_t p, uint32_t t) { return engine3d::HalfBlend(p, t); }
#if defined(VORK_ENGINE3D_SSE2)
    static __m128i ApplyV(__m128i p, __m128i t) {
        const __m128i m = _mm_set1_epi32(0x007F7F7F);
        return _mm_add_epi32(_mm_and_si128(_mm_srli_epi32(t, 1), m), _mm_and_si128(_mm_srli_epi32(p, 1), m));
    }
#endif
};
struct OpAdditive {
    static constexpr bool kWriteDepth = false;
    static uint32_t Apply(uint32_t p, uint32_t t) { return engine3d::AddSaturate(p, t); }
#if defined(VORK_ENGINE3D_SSE2)
    static __m128i ApplyV(__m128i p, __m128i t) {
        return KeepTopOf(_mm_adds_epu8(p, t), t);
    }
#endif
};
struct OpAdd2 {
    // The integer form: one pixel at a time, moving the texels into vector registers and back
    // costs more than the arithmetic.
    static uint32_t Combine(uint32_t t1, uint32_t t2) {
        return (engine3d::AddSaturate4Portable(t2, t1) & 0x00FFFFFFu) | (t1 & 0xFF000000u);
    }
#if defined(VORK_ENGINE3D_SSE2)
    static __m128i CombineV(__m128i t1, __m128i t2) {
        return KeepTopOf(_mm_adds_epu8(t2, t1), t1);
    }
    // The top byte of texture 2 masked off, so that texture 1's passes through unchanged.
    static __m128i CombineLow(__m128i t1, __m128i t2low) {
        return _mm_adds_epu8(t1, t2low);
    }
#endif
};
struct OpSub2 {
    static uint32_t Combine(uint32_t t1, uint32_t t2) { return engine3d::SubSaturate(t1, t2); }
#if defined(VORK_ENGINE3D_SSE2)
    static __m128i CombineV(__m128i t1, __m128i t2) {
        return KeepTopOf(_mm_subs_epu8(t1, t2), t1);
    }
    static __m128i CombineLow(__m128i t1, __m128i t2low) {
        return _mm_subs_epu8(t1, t2low);
    }
#endif
};

// Running values of a span. The texture fields are fractions that overflow on purpose, which
// repeats the texture; the upper 16 bits of key are the depth compared with the buffer.
struct Accum {
    uint32_t r1, c1, r2, c2, key;
};
// Per-pixel increments matching Accum. A negative step is stored modulo 2^32, so adding it to the
// unsigned accumulator moves backward correctly.
struct Steps {
    uint32_t r1, c1, r2, c2, key;
};

#if defined(VORK_ENGINE3D_SSE2)
// Four consecutive accumulator values v, v + d, v + 2d, v + 3d (wrapping like the scalar loop).
inline __m128i Lanes(uint32_t v, uint32_t d) {
    // The arguments run from lane 3 down to lane 0, so lane 0 holds the leftmost pixel, matching
    // the order of pixels in memory.
    return _mm_set_epi32(static_cast<int>(v + 3 * d), static_cast<int>(v + 2 * d), static_cast<int>(v + d),
                         static_cast<int>(v));
}

// Computes ((r >> sr) << lw) + (c >> sc) in each lane. The right shifts keep row and column inside
// the texture whatever the accumulators hold.
inline __m128i TexelIndex(__m128i r, __m128i c, __m128i sr, __m128i lw, __m128i sc) {
    return _mm_add_epi32(_mm_sll_epi32(_mm_srl_epi32(r, sr), lw), _mm_srl_epi32(c, sc));
}

// SSE2 has no gather instruction, so the four indices are taken out one by one. Texels are fetched
// for lanes that fail the depth test too, which is harmless because the indices stay within the
// texture.
inline __m128i Gather(const uint32_t* tex, __m128i idx) {
    uint32_t i0 = static_cast<uint32_t>(_mm_cvtsi128_si32(idx));
    uint32_t i1 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(idx, 0x55)));
    uint32_t i2 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(idx, 0xAA)));
    uint32_t i3 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(idx, 0xFF)));
    return _mm_set_epi32(static_cast<int>(tex[i3]), static_cast<int>(tex[i2]), static_cast<int>(tex[i1]),
                         static_cast<int>(tex[i0]));
}

// Depth test of four pixels: the stored values widened to 32 bits, the keys' high halves,
// and the lanes that pass (key >= stored).
struct DepthQuad {
    __m128i stored, key, pass;
};

inline DepthQuad TestDepth(const uint16_t* zb, __m128i keys) {
    DepthQuad q;
    // Loads just the four 16-bit depths and widens them with zeros, so the signed 32-bit
    // comparison below sees values from 0 to 65535.
    q.stored = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(zb)), _mm_setzero_si128());
    q.key = _mm_srli_epi32(keys, 16);
    // SSE2 compares only for greater, less or equal, so key >= stored is formed as the negation of
    // stored > key.
    q.pass = _mm_cmpeq_epi32(_mm_cmpgt_epi32(q.stored, q.key), _mm_setzero_si128());
    return q;
}

inline void StoreDepth(uint16_t* zb, const DepthQuad& q) {
    // Lanes that failed the test keep their stored depth, so all four entries can be written back
    // at once.
    __m128i v = _mm_or_si128(_mm_and_si128(q.pass, q.key), _mm_andnot_si128(q.pass, q.stored));
    // Unsigned 16-bit packing through the signed saturating pack.
    v = _mm_packs_epi32(_mm_sub_epi32(v, _mm_set1_epi32(32768)), _mm_setzero_si128());
    // Flipping the top bit undoes the subtraction of 32768. A depth of 52428 is packed as 19660,
    // inside the signed range, and comes back as 52428; without the offset the pack would clamp it
    // to 32767.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(zb), _mm_xor_si128(v, _mm_set1_epi16(-32768)));
}

inline void StorePixels(uint32_t* scr, __m128i pass, __m128i out, __m128i old) {
    // All four pixels are written; those that failed get their old value back, so old must have
    // been loaded from the same place.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(scr),
                     _mm_or_si128(_mm_and_si128(pass, out), _mm_andnot_si128(pass, old)));
}
#endif

// The inner loops copy everything into locals so that nothing is reloaded per pixel: the
// screen writes could otherwise alias the texture description and the steps.
template <class Op>
VORK_ENGINE3D_ALWAYS_INLINE inline void RunOneScalar(uint32_t* __restrict scr, uint16_t* __restrict zb, int n,
                                                     Accum& a, const Steps& d, const TexInfo& t) {
    const uint32_t* __restrict tex = t.pixels;
    const int lw = t.log2W, sr = t.shiftRow, sc = t.shiftCol;
    const uint32_t dr = d.r1, dc = d.c1, dk = d.key;
    uint32_t ar = a.r1, ac = a.c1, key = a.key;
    for (int i = 0; i < n; ++i) {
        uint16_t k = static_cast<uint16_t>(key >> 16);
        // Equality passes, so of two polygons at the same depth the one drawn later shows.
        if (k >= zb[i]) {
            if constexpr (Op::kWriteDepth) zb[i] = k;
            // Row times width plus column, the multiplication done as a shift by log2W.
            scr[i] = Op::Apply(scr[i], tex[((ar >> sr) << lw) + (ac >> sc)]);
        }
        ar += dr;
        ac += dc;
        key += dk;
    }
    // The accumulators go back to the caller because a perspective span is filled in several runs,
    // each continuing where the last one stopped.
    a.r1 = ar;
    a.c1 = ac;
    a.key = key;
}

template <class Op>
VORK_ENGINE3D_ALWAYS_INLINE inline void RunTwoScalar(uint32_t* __restrict scr, uint16_t* __restrict zb, int n,
                                                     Accum& a, const Steps& d, const TexInfo& t1,
                                                     const TexInfo& t2) {
    const uint32_t* __restrict tex1 = t1.pixels;
    const uint32_t* __restrict tex2 = t2.pixels;
    const int lw1 = t1.log2W, sr1 = t1.shiftRow, sc1 = t1.shiftCol;
    const int lw2 = t2.log2W, sr2 = t2.shiftRow, sc2 = t2.shiftCol;
    const uint32_t dr1 = d.r1, dc1 = d.c1, dr2 = d.r2, dc2 = d.c2, dk = d.key;
    uint32_t ar = a.r1, ac = a.c1, br = a.r2, bc = a.c2, key = a.key;
    for (int i = 0; i < n; ++i) {
        uint16_t k = static_cast<uint16_t>(key >> 16);
        if (k >= zb[i]) {
            // Written without a kWriteDepth test, since both two-texture operations replace the
            // pixel outright.
            zb[i] = k;
            scr[i] = Op::Combine(tex1[((ar >> sr1) << lw1) + (ac >> sc1)],
                                 tex2[((br >> sr2) << lw2) + (bc >> sc2)]);
        }
        ar += dr1;
        ac += dc1;
        br += dr2;
        bc += dc2;
        key += dk;
    }
    a = {ar, ac, br, bc, key};
}

#if defined(VORK_ENGINE3D_SSE2)
// Four pixels per step; n is a multiple of 4. Kept out of line so that the short spans of
// small triangles keep the plain loop's register use.
template <class Op>
VORK_ENGINE3D_NOINLINE void RunOneSimd(uint32_t* __restrict scr, uint16_t* __restrict zb, int n, Accum& a,
                                       const Steps& d, const TexInfo& t) {
    const uint32_t* __restrict tex = t.pixels;
    __m128i vr = Lanes(a.r1, d.r1), vc = Lanes(a.c1, d.c1), vk = Lanes(a.key, d.key);
    // Each vector holds four neighbouring pixels, so one loop step advances by four times the
    // pixel step, wrapping modulo 2^32 like four single additions.
    const __m128i dr4 = _mm_set1_epi32(static_cast<int>(4 * d.r1)),
                  dc4 = _mm_set1_epi32(static_cast<int>(4 * d.c1));
    const __m128i dk4 = _mm_set1_epi32(static_cast<int>(4 * d.key));
    const __m128i srv = _mm_cvtsi32_si128(t.shiftRow), lwv = _mm_cvtsi32_si128(t.log2W);
    const __m128i scv = _mm_cvtsi32_si128(t.shiftCol);
    for (int i = 0; i < n; i += 4) {
        DepthQuad q = TestDepth(zb + i, vk);
        // When none of the four pixels passes, the texture reads and stores are skipped, but the
        // accumulators below must still advance.
        if (_mm_movemask_epi8(q.pass)) {
            __m128i texel = Gather(tex, TexelIndex(vr, vc, srv, lwv, scv));
            __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scr + i));
            StorePixels(scr + i, q.pass, Op::ApplyV(old, texel), old);
            if constexpr (Op::kWriteDepth) StoreDepth(zb + i, q);
        }
        vr = _mm_add_epi32(vr, dr4);
        vc = _mm_add_epi32(vc, dc4);
        vk = _mm_add_epi32(vk, dk4);
    }
    // n steps at once, equal modulo 2^32 to n single additions, so the plain loop can finish the
    // remaining pixels from here.
    a.r1 += static_cast<uint32_t>(n) * d.r1;
    a.c1 += static_cast<uint32_t>(n) * d.c1;
    a.key += static_cast<uint32_t>(n) * d.key;
}

template <class Op>
VORK_ENGINE3D_NOINLINE void RunTwoSimd(uint32_t* __restrict scr, uint16_t* __restrict zb, int n, Accum& a,
                                       const Steps& d, const TexInfo& t1, const TexInfo& t2) {
    const uint32_t* __restrict tex1 = t1.pixels;
    const uint32_t* __restrict tex2 = t2.pixels;
    __m128i vr = Lanes(a.r1, d.r1), vc = Lanes(a.c1, d.c1), wr = Lanes(a.r2, d.r2), wc = Lanes(a.c2, d.c2);
    __m128i vk = Lanes(a.key, d.key);
    const __m128i dr4 = _mm_set1_epi32(static_cast<int>(4 * d.r1)),
                  dc4 = _mm_set1_epi32(static_cast<int>(4 * d.c1));
    const __m128i er4 = _mm_set1_epi32(static_cast<int>(4 * d.r2)),
                  ec4 = _mm_set1_epi32(static_cast<int>(4 * d.c2));
    const __m128i dk4 = _mm_set1_epi32(static_cast<int>(4 * d.key));
    const __m128i sr1v = _mm_cvtsi32_si128(t1.shiftRow), lw1v = _mm_cvtsi32_si128(t1.log2W);
    const __m128i sc1v = _mm_cvtsi32_si128(t1.shiftCol);
    const __m128i sr2v = _mm_cvtsi32_si128(t2.shiftRow), lw2v = _mm_cvtsi32_si128(t2.log2W);
    const __m128i sc2v = _mm_cvtsi32_si128(t2.shiftCol);
    for (int i = 0; i < n; i += 4) {
        DepthQuad q = TestDepth(zb + i, vk);
        if (_mm_movemask_epi8(q.pass)) {
            __m128i texel1 = Gather(tex1, TexelIndex(vr, vc, sr1v, lw1v, sc1v));
            __m128i texel2 = Gather(tex2, TexelIndex(wr, wc, sr2v, lw2v, sc2v));
            // The old pixels are needed only to restore lanes that fail the depth test; the
            // combined colour does not depend on them.
            __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scr + i));
            StorePixels(scr + i, q.pass, Op::CombineV(texel1, texel2), old);
            StoreDepth(zb + i, q);
        }
        vr = _mm_add_epi32(vr, dr4);
        vc = _mm_add_epi32(vc, dc4);
        wr = _mm_add_epi32(wr, er4);
        wc = _mm_add_epi32(wc, ec4);
        vk = _mm_add_epi32(vk, dk4);
    }
    a.r1 += static_cast<uint32_t>(n) * d.r1;
    a.c1 += static_cast<uint32_t>(n) * d.c1;
    a.r2 += static_cast<uint32_t>(n) * d.r2;
    a.c2 += static_cast<uint32_t>(n) * d.c2;
    a.key += static_cast<uint32_t>(n) * d.key;
}
#endif

// Spans shorter than this stay on the plain loop, whose set-up is cheaper.
constexpr int kSimdMinSpan = 16;

#if defined(VORK_ENGINE3D_NEWER)
typedef uint32_t U32x4 __attribute__((vector_size(16)));

// The two-texture loop of the converters built for AVX2: the four texture accumulators share
// one vector register and its per-lane shifts make both texel indices at once, which leaves
// enough registers for the loop to keep everything in them.
template <class Op>
VORK_ENGINE3D_ALWAYS_INLINE inline void RunTwoLanes(uint32_t* __restrict scr, uint16_t* __restrict zb, int n,
                                                    Accum& a, const Steps& d, const TexInfo& t1,
                                                    const TexInfo& t2) {
    const uint32_t* __restrict tex1 = t1.pixels;
    const uint32_t* __restrict tex2 = t2.pixels;
    const U32x4 down = {static_cast<uint32_t>(t1.shiftRow), static_cast<uint32_t>(t1.shiftCol),
                        static_cast<uint32_t>(t2.shiftRow), static_cast<uint32_t>(t2.shiftCol)};
    const U32x4 up = {static_cast<uint32_t>(t1.log2W), 0, static_cast<uint32_t>(t2.log2W), 0};
    const U32x4 step = {d.r1, d.c1, d.r2, d.c2};
    U32x4 acc = {a.r1, a.c1, a.r2, a.c2};
    uint32_t key = a.key;
    const uint32_t dk = d.key;
    for (int i = 0; i < n; ++i) {
        uint16_t k = static_cast<uint16_t>(key >> 16);
        if (k >= zb[i]) {
            zb[i] = k;
            const U32x4 idx = (acc >> down) << up;
            const __m128i texel2 = _mm_cvtsi32_si128(static_cast<int>(tex2[idx[2] + idx[3]] & 0x00FFFFFFu));
            const __m128i out =
                Op::CombineLow(_mm_cvtsi32_si128(static_cast<int>(tex1[idx[0] + idx[1]])), texel2);
            scr[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(out));
        }
        acc += step;
        key += dk;
    }
    a = {acc[0], acc[1], acc[2], acc[3], key};
}

// The one-texture loop of the same converters: row and column accumulators in one vector
// register, so that the loop needs few general registers and the row loop around it keeps its
// own in theirs.
template <class Op>
VORK_ENGINE3D_ALWAYS_INLINE inline void RunOneLanes(uint32_t* __restrict scr, uint16_t* __restrict zb, int n,
                                                    Accum& a, const Steps& d, const TexInfo& t) {
    const uint32_t* __restrict tex = t.pixels;
    const U32x4 down = {static_cast<uint32_t>(t.shiftRow), static_cast<uint32_t>(t.shiftCol), 0, 0};
    const U32x4 up = {static_cast<uint32_t>(t.log2W), 0, 0, 0};
    const U32x4 step = {d.r1, d.c1, 0, 0};
    U32x4 acc = {a.r1, a.c1, 0, 0};
    uint32_t key = a.key;
    const uint32_t dk = d.key;
    for (int i = 0; i < n; ++i) {
        uint16_t k = static_cast<uint16_t>(key >> 16);
        if (k >= zb[i]) {
            if constexpr (Op::kWriteDepth) zb[i] = k;
            const U32x4 idx = (acc >> down) << up;
            scr[i] = Op::Apply(scr[i], tex[idx[0] + idx[1]]);
        }
        acc += step;
        key += dk;
    }
    a.r1 = acc[0];
    a.c1 = acc[1];
    a.key = key;
}
#endif

template <class Op, bool kNewer>
VORK_ENGINE3D_ALWAYS_INLINE inline void RunOne(uint32_t* scr, uint16_t* zb, int n, Accum& a, const Steps& d,
                                               const TexInfo& t) {
#if defined(VORK_ENGINE3D_SSE2)
    if (g_simdEnabled && n >= kSimdMinSpan) {
        int quads = n & ~3;
        RunOneSimd<Op>(scr, zb, quads, a, d, t);
        scr += quads;
        zb += quads;
        n -= quads;
    }
#endif
#if defined(VORK_ENGINE3D_NEWER)
    if constexpr (kNewer) return RunOneLanes<Op>(scr, zb, n, a, d, t);
#endif
    RunOneScalar<Op>(scr, zb, n, a, d, t);
}

template <class Op, bool kNewer>
VORK_ENGINE3D_ALWAYS_INLINE inline void RunTwo(uint32_t* scr, uint16_t* zb, int n, Accum& a, const Steps& d,
                                               const TexInfo& t1, const TexInfo& t2) {
#if defined(VORK_ENGINE3D_SSE2)
    if (g_simdEnabled && n >= kSimdMinSpan) {
        int quads = n & ~3;
        RunTwoSimd<Op>(scr, zb, quads, a, d, t1, t2);
        scr += quads;
        zb += quads;
        n -= quads;
    }
#endif
#if defined(VORK_ENGINE3D_NEWER)
    if constexpr (kNewer) return RunTwoLanes<Op>(scr, zb, n, a, d, t1, t2);
#endif
    RunTwoScalar<Op>(scr, zb, n, a, d, t1, t2);
}

// Four float lanes: texture 1 row and column, texture 2 row and column. Lane by lane the
// same single-precision arithmetic as four separate floats, so the results are the same.
#if defined(VORK_ENGINE3D_SSE2)
struct Quad {
    __m128 v;
};
inline Quad MakeQuad(float a, float b, float c, float d) {
    return {_mm_setr_ps(a, b, c, d)};
}
inline Quad operator+(Quad a, Quad b) {
    return {_mm_add_ps(a.v, b.v)};
}
inline Quad operator-(Quad a, Quad b) {
    return {_mm_sub_ps(a.v, b.v)};
}
inline Quad operator*(Quad a, float s) {
    return {_mm_mul_ps(a.v, _mm_set1_ps(s))};
}
inline Quad operator/(Quad a, float s) {
    return {_mm_div_ps(a.v, _mm_set1_ps(s))};
}
inline void Store(Quad q, float* out) {
    _mm_storeu_ps(out, q.v);
}
inline float LaneOf(Quad q, int k) {
    alignas(16) float f[4];
    _mm_store_ps(f, q.v);
    return f[k];
}
#else
struct Quad {
    float v[4];
};
inline Quad MakeQuad(float a, float b, float c, float d) {
    return {{a, b, c, d}};
}
template <class F>
inline Quad EachLane(Quad a, F f) {
    for (float& x : a.v) x = f(x);
    return a;
}
inline Quad operator+(Quad a, Quad b) {
    for (int k = 0; k < 4; ++k) a.v[k] += b.v[k];
    return a;
}
inline Quad operator-(Quad a, Quad b) {
    for (int k = 0; k < 4; ++k) a.v[k] -= b.v[k];
    return a;
}
inline Quad operator*(Quad a, float s) {
    return EachLane(a, [s](float x) { return x * s; });
}
inline Quad operator/(Quad a, float s) {
    return EachLane(a, [s](float x) { return x / s; });
}
inline void Store(Quad q, float* out) {
    for (int k = 0; k < 4; ++k) out[k] = q.v[k];
}
inline float LaneOf(Quad q, int k) {
    return q.v[k];
}
#endif

// Everything a span filler needs that is fixed for the whole polygon.
struct PolySetup {
    uint32_t* screen;
    uint16_t* depth;
    TexInfo t1, t2;
    float grad[kCarried];  // d/dx of the carried values
    Quad texGrad;          // the texture lanes of grad
    uint32_t depthStep;    // per pixel, in key units
    Steps affine;          // per-pixel texture steps of the affine fillers
#if defined(VORK_ENGINE3D_SSE2)
    __m128i fracMul;  // 2^shift of the four fraction conversions
    // False for one-texture polygons, when SIMD is off, or when some shift lies outside 0 to 31.
    bool fracMulValid;
#endif
};

// The first `lanes` values of q (in 1/65536 texel) in the fraction form of their textures:
// floored and shifted. Four at once where every one lies inside the 32-bit range (the
// multiplications by 2^shift leave the shifted values in their low halves), else one by one.
template <int lanes>
VORK_ENGINE3D_ALWAYS_INLINE inline void Fractions(Quad q, const PolySetup& p, uint32_t* out) {
#if defined(VORK_ENGINE3D_SSE2)
    const __m128 f = q.v;
    const __m128 inRange =
        _mm_and_ps(_mm_cmplt_ps(f, _mm_set1_ps(2147483648.0f)), _mm_cmpge_ps(f, _mm_set1_ps(-2147483648.0f)));
    constexpr int used = (1 << lanes) - 1;
    if (p.fracMulValid && (_mm_movemask_ps(inRange) & used) == used) [[likely]] {
        __m128i t = _mm_cvttps_epi32(f);
        t = _mm_add_epi32(t, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(t), f)));
        const __m128i even = _mm_mul_epu32(t, p.fracMul);
        const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(t, 32), _mm_srli_epi64(p.fracMul, 32));
        const __m128i r = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
        alignas(16) uint32_t all[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(all), r);
        for (int k = 0; k < lanes; ++k) out[k] = all[k];
        return;
    }
#endif
    const int shifts[4] = {p.t1.fracRow, p.t1.fracCol, p.t2.fracRow, p.t2.fracCol};
    for (int k = 0; k < lanes; ++k) out[k] = ToFraction(FloorI64(LaneOf(q, k)), shifts[k]);
}

template <class Op>
struct AffineSpan {
    static constexpr int kValues = 3;
    template <bool kNewer>
    VORK_ENGINE3D_ALWAYS_INLINE static void Fill(const PolySetup& p, int index, int count, const float* v,
                                                 uint32_t edgeKey) {
        uint32_t f[2];
        Fractions<2>(MakeQuad(v[kR1], v[kC1], 0.0f, 0.0f), p, f);
        Accum a{f[0], f[1], 0, 0, edgeKey};
        RunOne<Op, kNewer>(p.screen + index, p.depth + index, count, a, p.affine, p.t1);
    }
};

template <class Op>
struct AffineSpan2 {
    static constexpr int kValues = 5;
    template <bool kNewer>
    VORK_ENGINE3D_ALWAYS_INLINE static void Fill(const PolySetup& p, int index, int count, const float* v,
                                                 uint32_t edgeKey) {
        uint32_t f[4];
        Fractions<4>(MakeQuad(v[kR1], v[kC1], v[kR2], v[kC2]), p, f);
        Accum a{f[0], f[1], f[2], f[3], edgeKey};
        RunTwo<Op, kNewer>(p.screen + index, p.depth + index, count, a, p.affine, p.t1, p.t2);
    }
};

// Perspective spans: exact texture coordinates every 16 pixels (one division), linear
// steps in between. The texture lanes of the second texture stay 0 for one texture.
template <class Op, bool kTwo>
struct PerspSpan {
    static constexpr int kValues = kTwo ? 5 : 3;
    static constexpr int kLanes = kTwo ? 4 : 2;
    template <bool kNewer>
    VORK_ENGINE3D_ALWAYS_INLINE static void Fill(const PolySetup& p, int index, int count, const float* v,
                                                 uint32_t) {
        Quad tz = MakeQuad(v[kR1], v[kC1], kTwo ? v[kR2] : 0.0f, kTwo ? v[kC2] : 0.0f);
        float iz = v[kDepth];
        Quad tex = tz / iz;
        uint32_t f[4] = {};
        Fractions<kLanes>(tex, p, f);
        Accum a{f[0], f[1], f[2], f[3], static_cast<uint32_t>(FloorI64(kTwo34 * iz))};
        Steps d{0, 0, 0, 0, p.depthStep};
        uint32_t* scr = p.screen + index;
        uint16_t* zb = p.depth + index;
        while (count > 0) {
            int run = count >= 16 ? 16 : count;
            int span = count >= 16 ? 16 : count - 1;
            if (span > 0) {
                float fs = static_cast<float>(span);
                tz = tz + p.texGrad * fs;
                iz += fs * p.grad[kDepth];
                Quad end = tz / iz;
                // Dividing by 16 is multiplying by 2^-4 exactly; only the remainder divides.
                Quad diff = end - tex;
                Fractions<kLanes>(span == 16 ? diff * 0.0625f : diff / fs, p, f);
                d.r1 = f[0];
                d.c1 = f[1];
                d.r2 = f[2];
                d.c2 = f[3];
                tex = end;
            }
            if constexpr (kTwo) {
                RunTwo<Op, kNewer>(scr, zb, run, a, d, p.t1, p.t2);
            } else {
                RunOne<Op, kNewer>(scr, zb, run, a, d, p.t1);
            }
            scr += run;
            zb += run;
            count -= run;
        }
    }
};

// Rows above the window that are stepped one by one before an edge reaches it; more are
// jumped at once.
constexpr int kLongestStepRun = 4096;

struct EdgeState {
    float x = 0.0f, dxdy = 0.0f;
    float v[kCarried] = {};
    float dv[kCarried] = {};
    int64_t key = 0, keyStep = 0;  // integer depth of the affine converters
    int rowEnd = 0;
    bool plainX = false;  // x stays well inside the int range on every row of the edge
};

// Starts an edge from u to l at the given row, presteped from u.sy.
template <int nv>
VORK_ENGINE3D_ALWAYS_INLINE inline void SetupEdge(EdgeState& e, const ScreenVertex& u, const ScreenVertex& l,
                                                  int row) {
    float dy = l.sy - u.sy;
    float pre = static_cast<float>(row) - u.sy;
    // An edge of no height covers no row; its slopes stay 0. The divisions go four at a time,
    // each lane the division it stands for.
    e.dxdy = 0.0f;
    for (int k = 0; k < nv; ++k) e.dv[k] = 0.0f;
    if (dy != 0.0f) {
        float q[4];
        Store(MakeQuad(l.sx - u.sx, l.v[0] - u.v[0], l.v[1] - u.v[1], l.v[2] - u.v[2]) / dy, q);
        e.dxdy = q[0];
        e.dv[0] = q[1];
        e.dv[1] = q[2];
        e.dv[2] = q[3];
        if constexpr (nv > 3) {
            Store(MakeQuad(l.v[3] - u.v[3], l.v[4] - u.v[4], 0.0f, 0.0f) / dy, q);
            e.dv[3] = q[0];
            e.dv[4] = q[1];
        }
    }
    e.x = u.sx + pre * e.dxdy;
    for (int k = 0; k < nv; ++k) e.v[k] = u.v[k] + pre * e.dv[k];
    e.key = FloorI64(e.v[kDepth]);
    e.keyStep = FloorI64(e.dv[kDepth]);
    e.rowEnd = FloorInt(l.sy);
    // Checked once here, so that the rows floor x with plain conversions: |x| stays below
    // 1e9 on every row the edge covers (false for NaN).
    float rows = static_cast<float>(e.rowEnd - row + 1);
    e.plainX = std::fabs(e.x) < 5.0e8f && std::fabs(e.dxdy) * rows < 5.0e8f;
}

// Indexed by the converter kind: 0 perspective, 1 affine with one texture, 2 affine with two.
const char* const kTooLong[3] = {"polygon too long in PdDrawPoly", "polygon too long in PdDrawPolyUAff",
                                 "polygon too long in PdDrawPolyUAffCMulti"};
const char* const kNoTop[3] = {"PdDrawPoly", "PdDrawPolyUAff", "PdDrawPolygonUAffCMulti"};

// The scan converter: top vertex, left chain forward, right chain backward, spans of the
// pixels strictly right of the left edge up to the right edge.
template <class Span, bool kNewer>
VORK_ENGINE3D_ALWAYS_INLINE inline void ScanConvertBody(const pd3DsoftContext* ctx, ScreenVertex* in, int n,
                                                        bool persp, int which, PolySetup& p) {
    // The number of carried values is fixed by the span kind, so the per-row loops over them
    // unroll.
    constexpr int nv = Span::kValues;
    if (n > kMaxConvertVertices) {
        ReportError(3, kTooLong[which]);
        return;
    }
    int top = -1;
    for (int i = 0; i < n; ++i) {
        if (in[i].sy < 10000.0f && (top < 0 || in[i].sy < in[top].sy)) top = i;
    }
    if (top < 0) {
        ReportError(4, kNoTop[which]);
        return;
    }
    ScreenVertex v[kMaxConvertVertices];
    for (int i = 0; i < n; ++i) v[i] = in[top + i < n ? top + i : top + i - n];
    float topSy = v[0].sy;
    int L = 0, R = n;
    while (L + 1 < n && v[L + 1].sy == topSy) ++L;
    while (R - 1 > L + 1 && v[R - 1].sy == topSy) --R;
    if (L + 1 > R - 1) return;

    int row = -FloorInt(-topSy);
    EdgeState left, right;
    SetupEdge<nv>(left, v[L], v[L + 1], row);
    const int r0 = R < n ? R : 0;
    SetupEdge<nv>(right, v[r0], v[R - 1], row);

    // Horizontal gradients, once per polygon.
    if (v[L].sx == v[r0].sx) {
        float den = left.dxdy - right.dxdy;
        for (int k = 0; k < nv; ++k) p.grad[k] = den != 0.0f ? (left.dv[k] - right.dv[k]) / den : 0.0f;
    } else {
        float den = v[r0].sx - v[L].sx;
        for (int k = 0; k < nv; ++k) p.grad[k] = (v[r0].v[k] - v[L].v[k]) / den;
    }
    for (int k = nv; k < kCarried; ++k) p.grad[k] = 0.0f;
    p.texGrad = MakeQuad(p.grad[kR1], p.grad[kC1], p.grad[kR2], p.grad[kC2]);
    if (persp) {
        p.depthStep = static_cast<uint32_t>(FloorI64(p.grad[kDepth] * kTwo34));
    } else {
        p.depthStep = static_cast<uint32_t>(FloorI64(p.grad[kDepth]));
        p.affine = {ToFraction(FloorI64(p.grad[kR1]), p.t1.fracRow),
                    ToFraction(FloorI64(p.grad[kC1]), p.t1.fracCol),
                    nv > 3 ? ToFraction(FloorI64(p.grad[kR2]), p.t2.fracRow) : 0u,
                    nv > 3 ? ToFraction(FloorI64(p.grad[kC2]), p.t2.fracCol) : 0u, p.depthStep};
    }

    const int firstAllowed = ctx->xMin + 1;
    float vals[kCarried] = {};
    for (;;) {
        while (left.rowEnd < row) {
            if (++L >= R - 1) return;
            SetupEdge<nv>(left, v[L], v[L + 1], row);
        }
        while (right.rowEnd < row) {
            if (--R <= L + 1) return;
            SetupEdge<nv>(right, v[R], v[R - 1], row);
        }
        int endRow = std::min(left.rowEnd, right.rowEnd);
        const bool plainX = left.plainX && right.plainX;
        for (; row <= endRow; ++row) {
            // Rows only grow: below the window nothing more is drawn, however far a
            // near-flat edge reaches. Above it the edges step on, as they would on screen.
            if (row > ctx->yMax) return;
            if (row < ctx->yMin && ctx->yMin - row > kLongestStepRun) {
                // Millions of rows above the window (a near-flat edge): jump most of them in
                // one multiplication; the last rows step one by one as everywhere else.
                const int jump = std::min(endRow, ctx->yMin - 1) - row - kLongestStepRun;
                if (jump > 0) {
                    const float rows = static_cast<float>(jump);
                    left.x += left.dxdy * rows;
                    for (int k = 0; k < nv; ++k) left.v[k] += left.dv[k] * rows;
                    left.key += left.keyStep * jump;
                    right.x += right.dxdy * rows;
                    row += jump - 1;
                    continue;
                }
            }
            if (row < ctx->yMin) {
                left.x += left.dxdy;
                for (int k = 0; k < nv; ++k) left.v[k] += left.dv[k];
                left.key += left.keyStep;
                right.x += right.dxdy;
                continue;
            }
            int first = (plainX ? engine3d::FloorInRange<kNewer>(left.x) : FloorInt(left.x)) + 1;
            int last = plainX ? engine3d::FloorInRange<kNewer>(right.x) : FloorInt(right.x);
            if (first < firstAllowed) first = firstAllowed;
            if (last > ctx->xMax) last = ctx->xMax;
            // Compared before subtracting: near-flat edges put the ends billions apart.
            if (last >= first) {
                int count = last - first + 1;
                float adv = static_cast<float>(first) - left.x;
                for (int k = 0; k < nv; ++k) vals[k] = left.v[k] + adv * p.grad[k];
                int index = ctx->centreOffset + row * ctx->width + first;
                Span::template Fill<kNewer>(p, index, count, vals, static_cast<uint32_t>(left.key));
            }
            left.x += left.dxdy;
            for (int k = 0; k < nv; ++k) left.v[k] += left.dv[k];
            left.key += left.keyStep;
            right.x += right.dxdy;
        }
    }
}

template <class Span>
void ScanConvertPlain(const pd3DsoftContext* ctx, ScreenVertex* in, int n, bool persp, int which,
                      PolySetup& p) {
    ScanConvertBody<Span, false>(ctx, in, n, persp, which, p);
}

#if defined(VORK_ENGINE3D_NEWER)
// The same converter compiled for processors with BMI2 and AVX2 (which brings SSE4.1): shifts
// by a register amount free the loops from the one shift-count register, so the per-polygon
// shift amounts stay in registers, floors take one rounding instruction and the two-texture
// loop shifts its four accumulators at once. Integer results are the same as the plain
// converter's, float results too (no fused multiply-add is enabled).
template <class Span>
__attribute__((target("bmi2,avx2"))) void ScanConvertNewer(const pd3DsoftContext* ctx, ScreenVertex* in,
                                                           int n, bool persp, int which, PolySetup& p) {
    ScanConvertBody<Span, true>(ctx, in, n, persp, which, p);
}

const bool g_newerPresent = __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("avx2");
#endif

}  // namespace

int pd3DsoftSetNewerConverters(int enabled) {
    g_newerEnabled = enabled != 0;
#if defined(VORK_ENGINE3D_NEWER)
    return g_newerPresent ? 1 : 0;
#else
    return 0;
#endif
}

namespace {

template <class Span>
void ScanConvert(const pd3DsoftContext* ctx, ScreenVertex* in, int n, bool persp, int which, PolySetup& p) {
#if defined(VORK_ENGINE3D_NEWER)
    if (g_newerPresent && g_simdEnabled && g_newerEnabled)
        return ScanConvertNewer<Span>(ctx, in, n, persp, which, p);
#endif
    ScanConvertPlain<Span>(ctx, in, n, persp, which, p);
}

// One Sutherland-Hodgman pass against x = bound (axis 0) or y = bound (axis 1); keeps the
// side where the coordinate is >= bound (keepAbove) or <= bound. Returns the new count, or
// -1 when the result would not fit into capacity vertices.
int ClipPass(const ScreenVertex* in, int n, ScreenVertex* out, int capacity, int axis, float bound,
             bool keepAbove, int nv) {
    auto coord = [axis](const ScreenVertex& s) { return axis == 0 ? s.sx : s.sy; };
    auto inside = [&](const ScreenVertex& s) { return keepAbove ? coord(s) >= bound : coord(s) <= bound; };
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const ScreenVertex& a = in[i];
        const ScreenVertex& b = in[i + 1 < n ? i + 1 : 0];
        bool ina = inside(a), inb = inside(b);
        if (ina) {
            if (m >= capacity) return -1;
            out[m++] = a;
        }
        if (ina != inb) {
            if (m >= capacity) return -1;
            float g = (coord(a) - bound) / (coord(a) - coord(b));
            ScreenVertex& c = out[m++];
            c.sx = a.sx + g * (b.sx - a.sx);
            c.sy = a.sy + g * (b.sy - a.sy);
            for (int k = 0; k < nv; ++k) c.v[k] = a.v[k] + g * (b.v[k] - a.v[k]);
            if (axis == 0) {
                c.sx = bound;
            } else {
                c.sy = bound;
            }
        }
    }
    return m;
}

// Rounding toward minus infinity for the arithmetic of one polygon, the caller's mode restored
// afterwards. Where float arithmetic runs on SSE, its control register alone decides (and is
// much cheaper to switch than the whole floating-point environment); the SIMD lanes follow
// the same mode as the plain floats.
#if defined(VORK_ENGINE3D_SSE2) && (defined(__SSE_MATH__) || defined(_M_X64))
class RoundingDownward {
  public:
    RoundingDownward() : previous_(_mm_getcsr()) {
        const unsigned down = (previous_ & ~kRoundingBits) | kDownward;
        if (down != previous_) _mm_setcsr(down);
    }
    ~RoundingDownward() {
        if ((previous_ & kRoundingBits) != kDownward) _mm_setcsr(previous_);
    }
    RoundingDownward(const RoundingDownward&) = delete;
    RoundingDownward& operator=(const RoundingDownward&) = delete;

  private:
    static constexpr unsigned kRoundingBits = 0x6000u;
    static constexpr unsigned kDownward = 0x2000u;
    unsigned previous_;
};
#else
class RoundingDownward {
  public:
    RoundingDownward() : previous_(std::fegetround()) {
        changed_ = previous_ != FE_DOWNWARD && std::fesetround(FE_DOWNWARD) == 0;
    }
    ~RoundingDownward() {
        if (changed_) std::fesetround(previous_);
    }
    RoundingDownward(const RoundingDownward&) = delete;
    RoundingDownward& operator=(const RoundingDownward&) = delete;

  private:
    int previous_;
    bool changed_ = false;
};
#endif

// Work buffers for the clipped polygon: on the stack for ordinary polygons, on the heap for
// long ones. Each clipping pass can at most double the count of a polygon that is not convex.
struct WorkBuffers {
    CamVertex camLocal[kWorkVertices];
    ScreenVertex aLocal[kWorkVertices], bLocal[kWorkVertices];
    std::unique_ptr<CamVertex[]> camHeap;
    std::unique_ptr<ScreenVertex[]> aHeap, bHeap;
    CamVertex* cam = camLocal;
    ScreenVertex* a = aLocal;
    ScreenVertex* b = bLocal;
    int capacity = kWorkVertices;

    // False when the buffers for count vertices cannot be had.
    bool Reserve(int count) {
        const int64_t needed = 2 * static_cast<int64_t>(count) + 8;
        if (needed <= kWorkVertices) return true;
        if (needed > (int64_t{1} << 28)) return false;
        capacity = static_cast<int>(needed);
        camHeap.reset(new (std::nothrow) CamVertex[capacity]);
        aHeap.reset(new (std::nothrow) ScreenVertex[capacity]);
        bHeap.reset(new (std::nothrow) ScreenVertex[capacity]);
        cam = camHeap.get();
        a = aHeap.get();
        b = bHeap.get();
        return cam && a && b;
    }
};

// Everything of UV_Tex_Poly after its argument checks, run under the rounding mode. Kept out
// of line so that none of its arithmetic is moved across the mode switches.
VORK_ENGINE3D_NOINLINE void DrawPolygon(pd3DsoftContext* ctx, int count, const pdVector* vertices,
                                        const pdTexel* pairs1, const pdTexel* pairs2, const uint32_t* pixels1,
                                        int w1, int h1, const uint32_t* pixels2, int w2, int h2, int type,
                                        bool frontFacing);

enum class Facing { kFront, kBack, kUnsure };

// Back faces are drawn only when a . (b x c) <= 0 for the first three given vertices. The
// sign is the same in every rounding mode unless the value lies within a few roundings of 0:
// those cases (and non-finite ones) are left to the downward arithmetic, so that most back
// faces are passed over without switching the mode.
Facing FacingOf(const pdVector* v) {
    const pdVector &a = v[0], &b = v[1], &c = v[2];
    float cx = b.y * c.z - b.z * c.y, cy = b.z * c.x - b.x * c.z, cz = b.x * c.y - b.y * c.x;
    float dot = a.x * cx + a.y * cy + a.z * cz;
    float bound = std::fabs(a.x) * (std::fabs(b.y * c.z) + std::fabs(b.z * c.y)) +
                  std::fabs(a.y) * (std::fabs(b.z * c.x) + std::fabs(b.x * c.z)) +
                  std::fabs(a.z) * (std::fabs(b.x * c.y) + std::fabs(b.y * c.x));
    // Each of the eleven operations is off by less than 2^-23 of the bound; 2^-16 is ample.
    if (!(bound < 1.0e30f && bound > 1.0e-30f)) return Facing::kUnsure;
    float margin = bound * 0x1p-16f;
    if (dot > margin) return Facing::kBack;
    if (dot < -margin) return Facing::kFront;
    return Facing::kUnsure;
}

}  // namespace

void UV_Tex_Poly(pd3DsoftContext* ctx, int count, const pdVector* vertices, const pdTexel* pairs1,
                 const pdTexel* pairs2, const uint32_t* pixels1, int w1, int h1, const uint32_t* pixels2,
                 int w2, int h2, int type) {
    if (pixels1 == nullptr) return ReportError(12, "tex1 was null in UV_Tex_Poly");
    if (ctx->screen == nullptr) return ReportError(12, "pd3dsoft_screen was null in UV_Tex_Poly");
    if (type < 0 || type > 9) return ReportError(8, "wrong type in UV_Tex_Poly");
    bool two = type >= kPolyAffineAdd2 && type <= kPolyPerspSub2;
    if (two && pixels2 == nullptr) return ReportError(12, "tex2 was null in UV_Tex_Poly");
    if (ctx->depth == nullptr || vertices == nullptr || pairs1 == nullptr || (two && pairs2 == nullptr))
        return;
    if (count < 3) return;
    // Texture sizes come from the device's checked table; anything else would index outside.
    if (w1 < 1 || h1 < 1 || (two && (w2 < 1 || h2 < 1))) return;
    const Facing facing = FacingOf(vertices);
    if (facing == Facing::kBack) return;
    RoundingDownward rounding;
    DrawPolygon(ctx, count, vertices, pairs1, pairs2, pixels1, w1, h1, pixels2, w2, h2, type,
                facing == Facing::kFront);
}

namespace {

void DrawPolygon(pd3DsoftContext* ctx, int count, const pdVector* vertices, const pdTexel* pairs1,
                 const pdTexel* pairs2, const uint32_t* pixels1, int w1, int h1, const uint32_t* pixels2,
                 int w2, int h2, int type, bool frontFacing) {
    const bool two = type >= kPolyAffineAdd2 && type <= kPolyPerspSub2;
    const bool persp = type == kPolyPersp || type == kPolyPerspHalf || type == kPolyPerspAdditive ||
                       type == kPolyPerspAdd2 || type == kPolyPerspSub2;
    const int which = two && !persp ? 2 : (persp ? 0 : 1);
    // Back faces the quick test could not tell.
    if (!frontFacing) {
        const pdVector &a = vertices[0], &b = vertices[1], &c = vertices[2];
        float cx = b.y * c.z - b.z * c.y, cy = b.z * c.x - b.x * c.z, cz = b.x * c.y - b.y * c.x;
        if (!(a.x * cx + a.y * cy + a.z * cz <= 0.0f)) return;
    }

    // Near plane z = 5. The vertex count limit of the scan converters applies after clipping.
    WorkBuffers work;
    if (!work.Reserve(count)) return;
    CamVertex* cam = work.cam;
    int n = 0;
    bool anyBehind = false, allBehind = true;
    for (int i = 0; i < count; ++i) {
        if (vertices[i].z < kNearPlane) {
            anyBehind = true;
        } else {
            allBehind = false;
        }
    }
    if (allBehind) return;
    auto camOf = [&](int i) {
        CamVertex cv{vertices[i].x,    vertices[i].y, vertices[i].z, pairs1[i].row,
                     pairs1[i].column, 0.0f,          0.0f};
        if (two) cv.r2 = pairs2[i].row, cv.c2 = pairs2[i].column;
        return cv;
    };
    if (!anyBehind) {
        for (int i = 0; i < count; ++i) cam[n++] = camOf(i);
    } else {
        for (int i = 0; i < count; ++i) {
            CamVertex va = camOf(i);
            CamVertex vb = camOf(i + 1 < count ? i + 1 : 0);
            bool ina = va.z >= kNearPlane, inb = vb.z >= kNearPlane;
            if (ina) cam[n++] = va;
            if (ina != inb) {
                const CamVertex& back = ina ? vb : va;
                const CamVertex& front = ina ? va : vb;
                float t = (kNearPlane - back.z) / (front.z - back.z);
                cam[n++] = {back.x + t * (front.x - back.x),
                            back.y + t * (front.y - back.y),
                            kNearPlane,
                            back.r1 + t * (front.r1 - back.r1),
                            back.c1 + t * (front.c1 - back.c1),
                            back.r2 + t * (front.r2 - back.r2),
                            back.c2 + t * (front.c2 - back.c2)};
            }
        }
    }

    // Projection.
    const int nv = two ? 5 : 3;
    const float s = ctx->projScale;
    ScreenVertex* poly = work.a;
    ScreenVertex* spare = work.b;
    for (int i = 0; i < n; ++i) {
        const CamVertex& cv = cam[i];
        ScreenVertex& sv = poly[i];
        // The divisions by z go four at a time; each lane is the division it replaces.
        float q[4];
        if (persp) {
            Store(MakeQuad(s * cv.x, s * cv.y, cv.r1, cv.c1) / cv.z, q);
            sv.v[kR1] = q[2] * kFixed;
            sv.v[kC1] = q[3] * kFixed;
            float r[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            if (two) {
                Store(MakeQuad(cv.r2, cv.c2, 1.0f, 0.0f) / cv.z, r);
            } else {
                r[2] = 1.0f / cv.z;  // the second texture's lanes are 0 / z = 0 (z is at least 5)
            }
            sv.v[kDepth] = r[2];
            sv.v[kR2] = r[0] * kFixed;
            sv.v[kC2] = r[1] * kFixed;
        } else {
            Store(MakeQuad(s * cv.x, s * cv.y, kTwo34, 0.0f) / cv.z, q);
            sv.v[kR1] = cv.r1 * kFixed;
            sv.v[kC1] = cv.c1 * kFixed;
            sv.v[kDepth] = q[2];
            sv.v[kR2] = cv.r2 * kFixed;
            sv.v[kC2] = cv.c2 * kFixed;
        }
        sv.sx = q[0];
        sv.sy = q[1];
        if (!std::isfinite(sv.sx) || !std::isfinite(sv.sy)) return;
    }

    // Window test, then clipping only against the sides that some vertex crosses.
    const float xMin = static_cast<float>(ctx->xMin), xMax = static_cast<float>(ctx->xMax);
    const float yMin = static_cast<float>(ctx->yMin), yMax = static_cast<float>(ctx->yMax);
    int outL = 0, outR = 0, outT = 0, outB = 0;
    for (int i = 0; i < n; ++i) {
        outL += poly[i].sx < xMin;
        outR += poly[i].sx > xMax;
        outT += poly[i].sy < yMin;
        outB += poly[i].sy > yMax;
    }
    if (outL == n || outR == n || outT == n || outB == n) return;
    struct Pass {
        int crossed, axis;
        float bound;
        bool keepAbove;
    } passes[4] = {
        {outL, 0, xMin, true}, {outR, 0, xMax, false}, {outT, 1, yMin, true}, {outB, 1, yMax, false}};
    for (const Pass& pass : passes) {
        if (!pass.crossed) continue;
        int m = ClipPass(poly, n, spare, work.capacity, pass.axis, pass.bound, pass.keepAbove, nv);
        if (m < 0) return ReportError(3, kTooLong[which]);
        std::swap(poly, spare);
        n = m;
        if (n < 3) return;
    }

    PolySetup p{};
    p.screen = ctx->screen;
    p.depth = ctx->depth;
    p.t1 = MakeTexInfo(pixels1, w1, h1);
    if (two) p.t2 = MakeTexInfo(pixels2, w2, h2);
#if defined(VORK_ENGINE3D_SSE2)
    auto shiftOk = [](int s) { return s >= 0 && s < 32; };
    p.fracMulValid = g_simdEnabled && shiftOk(p.t1.fracRow) && shiftOk(p.t1.fracCol) &&
                     shiftOk(p.t2.fracRow) && shiftOk(p.t2.fracCol);
    if (p.fracMulValid) {
        p.fracMul =
            _mm_setr_epi32(static_cast<int>(1u << p.t1.fracRow), static_cast<int>(1u << p.t1.fracCol),
                           static_cast<int>(1u << p.t2.fracRow), static_cast<int>(1u << p.t2.fracCol));
    }
#endif

    switch (type) {
        case kPolyPersp:
            return ScanConvert<PerspSpan<OpCopy, false>>(ctx, poly, n, true, which, p);
        case kPolyPerspHalf:
            return ScanConvert<PerspSpan<OpHalf, false>>(ctx, poly, n, true, which, p);
        case kPolyPerspAdditive:
            return ScanConvert<PerspSpan<OpAdditive, false>>(ctx, poly, n, true, which, p);
        case kPolyPerspAdd2:
            return ScanConvert<PerspSpan<OpAdd2, true>>(ctx, poly, n, true, which, p);
        case kPolyPerspSub2:
            return ScanConvert<PerspSpan<OpSub2, true>>(ctx, poly, n, true, which, p);
        case kPolyAffine:
            return ScanConvert<AffineSpan<OpCopy>>(ctx, poly, n, false, which, p);
        case kPolyAffineHalf:
            return ScanConvert<AffineSpan<OpHalf>>(ctx, poly, n, false, which, p);
        case kPolyAffineAdditive:
            return ScanConvert<AffineSpan<OpAdditive>>(ctx, poly, n, false, which, p);
        case kPolyAffineAdd2:
            return ScanConvert<AffineSpan2<OpAdd2>>(ctx, poly, n, false, which, p);
        case kPolyAffineSub2:
            return ScanConvert<AffineSpan2<OpSub2>>(ctx, poly, n, false, which, p);
        default:
            return;
    }
}

}  // namespace
