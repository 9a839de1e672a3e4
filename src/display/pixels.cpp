/*
 * Converts runs of 0x00RRGGBB pixels to the layout set by SetConvertDepth, blends buffers in place
 * and draws clipped pictures into others. Where vector paths exist, the widest permitted loop runs
 * first and each narrower one carries on from the index it reached, down to a plain C++ loop for
 * the tail. One row can therefore mix several paths, so their arithmetic must be changed together.
 * The depth and path switches are plain globals without locking; set them while no other thread
 * uses these functions. The blits rely on ClipBlit for their bounds.
 */
#include "display/pixels.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define VORK_PIXELS_SSE2 1
#endif
// Wider paths picked at run time where the compiler can build them for one function.
#if VORK_PIXELS_SSE2 && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
// The functions under this macro use instruction sets the rest of the build may lack, so each call
// must sit behind HasAvx2 or HasSsse3; without the check an older processor stops on an illegal
// instruction.
#define VORK_PIXELS_DISPATCH 1
#endif

namespace {

int g_convertDepth = 32;
// Which instruction sets the operations may use; tests narrow them to check every path.
bool g_useSse2 = true;
bool g_useWider = true;

inline uint32_t SatSub(uint32_t a, uint32_t b) {
    return a > b ? a - b : 0;
}
// Two bytes add up to at most 510, so the sum cannot wrap before it is capped: 200 + 100 gives
// 255.
inline uint32_t SatAdd(uint32_t a, uint32_t b) {
    return std::min<uint32_t>(a + b, 255);
}

// Applies op to each of the four bytes of a and b.
template <typename Op>
inline uint32_t PerByte(uint32_t a, uint32_t b, Op op) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // op must return 0 to 255; a larger result would spill into the next byte's bits. The top
        // byte goes through op too, as in the vector loops.
        out |= op((a >> shift) & 0xFF, (b >> shift) & 0xFF) << shift;
    }
    return out;
}

inline uint16_t To15(uint32_t p) {
    return ((p >> 9) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 3) & 0x001F);
}
inline uint16_t To16(uint32_t p) {
    // Green keeps five bits here, like red and blue, so bit 5 stays 0: 0x00FF8040 becomes 0xFC08.
    // Pack16 and Words16Avx2 use the same mask and must match it.
    return ((p >> 8) & 0xF800) | ((p >> 5) & 0x07C0) | ((p >> 3) & 0x001F);
}

// One group of four pixels as three little-endian words: bytes B, G, R of each pixel in turn.
inline void Group24(unsigned char* out, const uint32_t* p) {
    // Pixels 0x112233 and 0x445566 make w[0] = 0x66112233, stored as 33 22 11 66; the shifts and
    // masks drop the top bytes.
    uint32_t w[3];
    w[0] = (p[0] & 0xFFFFFF) | (p[1] << 24);
    w[1] = ((p[1] >> 8) & 0xFFFF) | (p[2] << 16);
    w[2] = ((p[2] >> 16) & 0xFF) | (p[3] << 8);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, w, 12);
    } else {
        for (int i = 0; i < 12; ++i) out[i] = static_cast<unsigned char>(w[i / 4] >> (8 * (i % 4)));
    }
}

#if VORK_PIXELS_SSE2
inline __m128i Load(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Eight pixels to eight 16-bit words; the words are sign-extended so the signed pack keeps their bits.
template <int kDepth>
inline __m128i Pack16(__m128i a, __m128i b) {
    auto one = [](__m128i p) {
        __m128i r, g, bl;
        if constexpr (kDepth == 15) {
            r = _mm_and_si128(_mm_srli_epi32(p, 9), _mm_set1_epi32(0x7C00));
            g = _mm_and_si128(_mm_srli_epi32(p, 6), _mm_set1_epi32(0x03E0));
        } else {
            r = _mm_and_si128(_mm_srli_epi32(p, 8), _mm_set1_epi32(0xF800));
            g = _mm_and_si128(_mm_srli_epi32(p, 5), _mm_set1_epi32(0x07C0));
        }
        bl = _mm_and_si128(_mm_srli_epi32(p, 3), _mm_set1_epi32(0x001F));
        __m128i w = _mm_or_si128(_mm_or_si128(r, g), bl);
        // The signed pack clamps anything above 32767, so 0x0000FC08 would come out as 0x7FFF.
        // Copying bit 15 upwards makes it 0xFFFFFC08, which packs to 0xFC08.
        return _mm_srai_epi32(_mm_slli_epi32(w, 16), 16);
    };
    return _mm_packs_epi32(one(a), one(b));
}

// Four pixels squeezed into the low 12 bytes, B G R each.
inline __m128i Squeeze24(__m128i v) {
    const __m128i m0 = _mm_setr_epi32(0x00FFFFFF, 0, 0, 0);
    const __m128i m1 = _mm_setr_epi32(0, 0x00FFFFFF, 0, 0);
    const __m128i m2 = _mm_setr_epi32(0, 0, 0x00FFFFFF, 0);
    const __m128i m3 = _mm_setr_epi32(0, 0, 0, 0x00FFFFFF);
    // Pixel k moves from byte 4k to byte 3k, closing the gap left by each top byte. The last four
    // bytes end up zero, which Convert24 relies on when it ORs neighbouring pieces together.
    __m128i r = _mm_and_si128(v, m0);
    r = _mm_or_si128(r, _mm_srli_si128(_mm_and_si128(v, m1), 1));
    r = _mm_or_si128(r, _mm_srli_si128(_mm_and_si128(v, m2), 2));
    r = _mm_or_si128(r, _mm_srli_si128(_mm_and_si128(v, m3), 3));
    return r;
}
#endif

#if VORK_PIXELS_DISPATCH
bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

bool HasSsse3() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
}

// The words stay zero-extended in their 32-bit lanes, unlike in Pack16, because the caller's
// unsigned pack passes 0 to 65535 unchanged.
template <int kDepth>
__attribute__((target("avx2"))) inline __m256i Words16Avx2(__m256i p) {
    __m256i r, g;
    if constexpr (kDepth == 15) {
        r = _mm256_and_si256(_mm256_srli_epi32(p, 9), _mm256_set1_epi32(0x7C00));
        g = _mm256_and_si256(_mm256_srli_epi32(p, 6), _mm256_set1_epi32(0x03E0));
    } else {
        r = _mm256_and_si256(_mm256_srli_epi32(p, 8), _mm256_set1_epi32(0xF800));
        g = _mm256_and_si256(_mm256_srli_epi32(p, 5), _mm256_set1_epi32(0x07C0));
    }
    __m256i b = _mm256_and_si256(_mm256_srli_epi32(p, 3), _mm256_set1_epi32(0x001F));
    return _mm256_or_si256(_mm256_or_si256(r, g), b);
}

// Sixteen pixels per step; returns how many pixels it converted.
template <int kDepth>
__attribute__((target("avx2"))) int Convert16Avx2(uint16_t* out, const uint32_t* in, int count) {
    int i = 0;
    // Packing a and b yields the quarters a0 b0 a1 b1; 0xD8 selects 0, 2, 1, 3 and so restores a0
    // a1 b0 b1.
    for (; i + 16 <= count; i += 16) {
        __m256i a = Words16Avx2<kDepth>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)));
        __m256i b = Words16Avx2<kDepth>(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 8)));
        // The pack works per 128-bit lane; the permute puts the four quarters back in order.
        __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    }
    return i;
}

// One row of the colour-keyed blit, eight pixels per step; returns how many it did.
__attribute__((target("avx2"))) int TransparentRowAvx2(uint32_t* d, const uint32_t* s, int cols) {
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= cols; i += 8) {
        __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        // keep is all ones where the whole source pixel is 0, and the blend takes the old target
        // there. All eight targets are stored, the kept ones with the value just read.
        __m256i keep = _mm256_cmpeq_epi32(sv, zero);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(sv, dv, keep));
    }
    return i;
}

// Sixteen pixels per step into 48 bytes; returns how many groups of four it converted.
__attribute__((target("ssse3"))) int Convert24Ssse3(unsigned char* out, const uint32_t* in, int groups) {
    const __m128i squeeze = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int g = 0;
    for (; g + 4 <= groups; g += 4) {
        const uint32_t* p = in + g * 4;
        __m128i c0 = _mm_shuffle_epi8(Load(p), squeeze);
        __m128i c1 = _mm_shuffle_epi8(Load(p + 4), squeeze);
        __m128i c2 = _mm_shuffle_epi8(Load(p + 8), squeeze);
        __m128i c3 = _mm_shuffle_epi8(Load(p + 12), squeeze);
        // Four 12-byte pieces fill three 16-byte stores: 12 + 4, 8 + 8, 4 + 12. That is exactly 48
        // bytes, so nothing is written past the converted groups.
        __m128i* o = reinterpret_cast<__m128i*>(out + static_cast<size_t>(g) * 12);
        _mm_storeu_si128(o, _mm_or_si128(c0, _mm_slli_si128(c1, 12)));
        _mm_storeu_si128(o + 1, _mm_or_si128(_mm_srli_si128(c1, 4), _mm_slli_si128(c2, 8)));
        _mm_storeu_si128(o + 2, _mm_or_si128(_mm_srli_si128(c2, 8), _mm_slli_si128(c3, 4)));
    }
    return g;
}
#endif

// i runs on through the loops: with all paths on, AVX2 takes 16 of 30 pixels, SSE2 the next 8 and
// the plain loop the last 6.
template <int kDepth>
void Convert16(uint16_t* out, const uint32_t* in, int count) {
    int i = 0;
#if VORK_PIXELS_DISPATCH
    if (g_useWider && HasAvx2()) i = Convert16Avx2<kDepth>(out, in, count);
#endif
#if VORK_PIXELS_SSE2
    for (; g_useSse2 && i + 8 <= count; i += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), Pack16<kDepth>(Load(in + i), Load(in + i + 4)));
    }
#endif
    for (; i < count; ++i) out[i] = kDepth == 15 ? To15(in[i]) : To16(in[i]);
}

void Convert24(unsigned char* out, const uint32_t* in, int count) {
    // The loops count in groups of four pixels: a count of 22 gives 5 groups, 60 bytes, and the
    // last two pixels are not written.
    int groups = count / 4;
    int g = 0;
#if VORK_PIXELS_DISPATCH
    if (g_useWider && HasSsse3()) g = Convert24Ssse3(out, in, groups);
#endif
#if VORK_PIXELS_SSE2
    for (; g_useSse2 && g + 4 <= groups; g += 4) {
        const uint32_t* p = in + g * 4;
        __m128i c0 = Squeeze24(Load(p));
        __m128i c1 = Squeeze24(Load(p + 4));
        __m128i c2 = Squeeze24(Load(p + 8));
        __m128i c3 = Squeeze24(Load(p + 12));
        __m128i* o = reinterpret_cast<__m128i*>(out + static_cast<size_t>(g) * 12);
        _mm_storeu_si128(o, _mm_or_si128(c0, _mm_slli_si128(c1, 12)));
        _mm_storeu_si128(o + 1, _mm_or_si128(_mm_srli_si128(c1, 4), _mm_slli_si128(c2, 8)));
        _mm_storeu_si128(o + 2, _mm_or_si128(_mm_srli_si128(c2, 8), _mm_slli_si128(c3, 4)));
    }
#endif
    for (; g < groups; ++g) Group24(out + static_cast<size_t>(g) * 12, in + g * 4);
}

// Pixels touched by the pair-wise operations; a negative count touches nothing.
inline int PairPixels(int count) {
    // Rounds down to even: 7 gives 6, and 1 or -3 gives 0.
    return count < 2 ? 0 : (count / 2) * 2;
}

// Counts and offsets are in pixels, not bytes. The all-zero default means nothing to draw: the
// blits' row loops then run zero times.
struct Clip {
    int rows = 0;
    int cols = 0;
    ptrdiff_t dstOffset = 0;
    ptrdiff_t srcOffset = 0;
};

// The visible part of src placed at (x, y) of dst; rows == 0 when nothing shows.
Clip ClipBlit(int dstWidth, int dstHeight, int x, int y, int srcWidth, int srcHeight) {
    Clip c;
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return c;
    // 64-bit sums keep a position near the int limits from overflowing when the size is added.
    int64_t x0 = x, y0 = y;
    if (x0 + srcWidth <= 0 || y0 + srcHeight <= 0 || x0 >= dstWidth || y0 >= dstHeight) return c;
    int64_t top = std::max<int64_t>(y0, 0), bottom = std::min<int64_t>(y0 + srcHeight, dstHeight);
    int64_t left = std::max<int64_t>(x0, 0), right = std::min<int64_t>(x0 + srcWidth, dstWidth);
    c.rows = static_cast<int>(bottom - top);
    c.cols = static_cast<int>(right - left);
    // A 10 x 4 picture at (-3, -1) on a 100 x 50 target gives rows 3, cols 7, dstOffset 0 and
    // srcOffset 1 * 10 + 3 = 13.
    c.dstOffset = static_cast<ptrdiff_t>(top * dstWidth + left);
    c.srcOffset = static_cast<ptrdiff_t>(std::max<int64_t>(-y0, 0) * srcWidth + std::max<int64_t>(-x0, 0));
    return c;
}

}  // namespace

void SetConvertDepth(int depth) {
    g_convertDepth = depth;
}

void LimitPixelPaths(int level) {
    g_useSse2 = level >= 1;
    g_useWider = level >= 2;
}
void ResetPixelState() {
    SetConvertDepth(32);
    LimitPixelPaths(2);
}

int GetConvertDepth() {
    return g_convertDepth;
}

void ConvertPixels(void* out, const uint32_t* in, int count) {
    if (count <= 0) return;
    switch (g_convertDepth) {
        case 15:
            Convert16<15>(static_cast<uint16_t*>(out), in, count);
            break;
        case 16:
            Convert16<16>(static_cast<uint16_t*>(out), in, count);
            break;
        case 24:
            Convert24(static_cast<unsigned char*>(out), in, count);
            break;
        case 32:
            std::memcpy(out, in, static_cast<size_t>(count) * 4);
            break;
        default:
            break;
    }
}

// Halving each byte before the addition keeps carries out of the neighbouring byte, at the cost of
// the low bits: 255 and 255 give 254, 1 and 1 give 0.
void AverageBuffers(uint32_t* dst, const uint32_t* src, int count) {
    int n = PairPixels(count), i = 0;
#if VORK_PIXELS_SSE2
    const __m128i low7 = _mm_set1_epi8(0x7F);
    for (; g_useSse2 && i + 4 <= n; i += 4) {
        // SSE2 has no byte shift. The 16-bit shift moves the upper byte's lowest bit into the
        // lower byte's bit 7, and low7 clears it.
        __m128i d = _mm_and_si128(_mm_srli_epi16(Load(dst + i), 1), low7);
        __m128i s = _mm_and_si128(_mm_srli_epi16(Load(src + i), 1), low7);
        Store(dst + i, _mm_add_epi8(d, s));
    }
#endif
    for (; i < n; ++i) dst[i] = ((dst[i] >> 1) & 0x7F7F7F7F) + ((src[i] >> 1) & 0x7F7F7F7F);
}

void DarkenBuffer(uint32_t* buf, int count, int level) {
    if (level <= 0) return;
    uint32_t l = static_cast<uint32_t>(std::min(level, 255));
    int n = PairPixels(count), i = 0;
#if VORK_PIXELS_SSE2
    const __m128i lv = _mm_set1_epi8(static_cast<char>(l));
    for (; g_useSse2 && i + 4 <= n; i += 4) Store(buf + i, _mm_subs_epu8(Load(buf + i), lv));
#endif
    // Multiplying by 0x01010101 copies the level into all four bytes: 0x20 becomes 0x20202020.
    for (; i < n; ++i) buf[i] = PerByte(buf[i], l * 0x01010101u, SatSub);
}

// Each buffer loses 255 minus its level per byte, then the two are added with a cap: dst 200 at
// level 155 drops to 100, src 180 at level 205 to 130, and the sum is 230. Only the low byte of a
// level counts, so 256 acts as 0.
void MixBuffers(uint32_t* dst, const uint32_t* src, int srcLevel, int dstLevel, int count) {
    uint32_t dl = 255 - (static_cast<uint32_t>(dstLevel) & 0xFF);
    uint32_t sl = 255 - (static_cast<uint32_t>(srcLevel) & 0xFF);
    int n = PairPixels(count), i = 0;
#if VORK_PIXELS_SSE2
    const __m128i dv = _mm_set1_epi8(static_cast<char>(dl)), sv = _mm_set1_epi8(static_cast<char>(sl));
    for (; g_useSse2 && i + 4 <= n; i += 4) {
        Store(dst + i, _mm_adds_epu8(_mm_subs_epu8(Load(dst + i), dv), _mm_subs_epu8(Load(src + i), sv)));
    }
#endif
    for (; i < n; ++i) {
        uint32_t d = PerByte(dst[i], dl * 0x01010101u, SatSub);
        uint32_t s = PerByte(src[i], sl * 0x01010101u, SatSub);
        dst[i] = PerByte(d, s, SatAdd);
    }
}

// Level 100 takes 100 from each src byte and 155 from each dst byte, so src 200 and dst 180 give
// 100 + 25 = 125. Out-of-range levels are clamped, not masked as in MixBuffers.
void CrossFadeBuffers(uint32_t* dst, const uint32_t* src, int level, int count) {
    uint32_t l = static_cast<uint32_t>(std::clamp(level, 0, 255));
    int n = PairPixels(count), i = 0;
#if VORK_PIXELS_SSE2
    const __m128i sv = _mm_set1_epi8(static_cast<char>(l)), dv = _mm_set1_epi8(static_cast<char>(255 - l));
    for (; g_useSse2 && i + 4 <= n; i += 4) {
        Store(dst + i, _mm_adds_epu8(_mm_subs_epu8(Load(src + i), sv), _mm_subs_epu8(Load(dst + i), dv)));
    }
#endif
    for (; i < n; ++i) {
        uint32_t s = PerByte(src[i], l * 0x01010101u, SatSub);
        uint32_t d = PerByte(dst[i], (255 - l) * 0x01010101u, SatSub);
        dst[i] = PerByte(s, d, SatAdd);
    }
}

// The widths double as row strides, so both pictures must be stored without padding. Rows go
// through memcpy, so source and target rows must not overlap.
void BlitCopy(uint32_t* dst, int dstWidth, int dstHeight, int x, int y, const uint32_t* src, int srcWidth,
              int srcHeight) {
    Clip c = ClipBlit(dstWidth, dstHeight, x, y, srcWidth, srcHeight);
    uint32_t* d = dst + c.dstOffset;
    const uint32_t* s = src + c.srcOffset;
    for (int r = 0; r < c.rows; ++r, d += dstWidth, s += srcWidth) {
        std::memcpy(d, s, static_cast<size_t>(c.cols) * 4);
    }
}

void BlitTransparent(uint32_t* dst, int dstWidth, int dstHeight, int x, int y, const uint32_t* src,
                     int srcWidth, int srcHeight) {
    Clip c = ClipBlit(dstWidth, dstHeight, x, y, srcWidth, srcHeight);
    uint32_t* d = dst + c.dstOffset;
    const uint32_t* s = src + c.srcOffset;
#if VORK_PIXELS_DISPATCH
    const bool wide = g_useWider && HasAvx2();
#endif
    for (int r = 0; r < c.rows; ++r, d += dstWidth, s += srcWidth) {
        int i = 0;
#if VORK_PIXELS_DISPATCH
        if (wide) i = TransparentRowAvx2(d, s, c.cols);
#endif
#if VORK_PIXELS_SSE2
        const __m128i zero = _mm_setzero_si128();
        for (; g_useSse2 && i + 4 <= c.cols; i += 4) {
            __m128i sv = Load(s + i);
            __m128i keep = _mm_cmpeq_epi32(sv, zero);
            Store(d + i, _mm_or_si128(_mm_and_si128(keep, Load(d + i)), _mm_andnot_si128(keep, sv)));
        }
#endif
        for (; i < c.cols; ++i) {
            // The test covers all 32 bits: a pixel with a non-zero top byte is copied even if its
            // colour is black.
            if (s[i] != 0) d[i] = s[i];
        }
    }
}

void BlitAdditive(uint32_t* dst, int dstWidth, int dstHeight, int x, int y, const uint32_t* src, int srcWidth,
                  int srcHeight) {
    Clip c = ClipBlit(dstWidth, dstHeight, x, y, srcWidth, srcHeight);
    uint32_t* d = dst + c.dstOffset;
    const uint32_t* s = src + c.srcOffset;
    for (int r = 0; r < c.rows; ++r, d += dstWidth, s += srcWidth) {
        int i = 0;
#if VORK_PIXELS_SSE2
        for (; g_useSse2 && i + 4 <= c.cols; i += 4) Store(d + i, _mm_adds_epu8(Load(d + i), Load(s + i)));
#endif
        for (; i < c.cols; ++i) d[i] = PerByte(d[i], s[i], SatAdd);
    }
}
