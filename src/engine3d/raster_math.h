// Conversions and per-pixel colour arithmetic shared by the rasterizer, sprites and lines.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

// VORK_ENGINE3D_PORTABLE builds the plain C++ path on SSE2 machines too (for comparing the two).
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(VORK_ENGINE3D_PORTABLE)
#include <emmintrin.h>
#define VORK_ENGINE3D_SSE2 1
#endif

// Processors with BMI2 and AVX2 get a second build of the scan converters, chosen at run time.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(VORK_ENGINE3D_PORTABLE)
#define VORK_ENGINE3D_NEWER 1
#endif

#if defined(__GNUC__)
#define VORK_ENGINE3D_ALWAYS_INLINE __attribute__((always_inline))
#else
#define VORK_ENGINE3D_ALWAYS_INLINE
#endif

#if defined(__GNUC__)
#define VORK_ENGINE3D_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define VORK_ENGINE3D_NOINLINE __declspec(noinline)
#else
#define VORK_ENGINE3D_NOINLINE
#endif

namespace engine3d {

// Float to integer rounding toward minus infinity, clamped so that no input (infinite,
// NaN, huge) is undefined; NaN gives 0. One test lets every ordinary value through; the rest
// is sorted out after it.
inline int64_t FloorI64(float f) {
    if (std::fabs(f) < 4.0e18f) [[likely]] {
        int64_t i = static_cast<int64_t>(f);
        // Written as a subtraction so that no branch depends on the sign of the fraction.
        return i - static_cast<int64_t>(static_cast<float>(i) > f);
    }
    if (!(f == f)) return 0;
    return f > 0.0f ? INT64_C(4000000000000000000) : -INT64_C(4000000000000000000);
}

inline int FloorInt(float f) {
    if (std::fabs(f) < 2.0e9f) [[likely]] {
        int i = static_cast<int>(f);
        return i - static_cast<int>(static_cast<float>(i) > f);
    }
    if (!(f == f)) return 0;
    return f > 0.0f ? 2000000000 : -2000000000;
}

// Truncation toward zero, clamped like FloorInt.
inline int TruncInt(float f) {
    if (std::fabs(f) < 2.0e9f) [[likely]]
        return static_cast<int>(f);
    if (!(f == f)) return 0;
    return f > 0.0f ? 2000000000 : -2000000000;
}

// Floor of a value the caller has found finite and well inside the int range: the plain
// conversion, or one rounding instruction in code built for processors with SSE4.1; a value
// that drifted out of it after all is clamped as FloorInt clamps.
template <bool kSse41>
VORK_ENGINE3D_ALWAYS_INLINE inline int FloorInRange(float f) {
    // Rounded down row after row, an edge's x drifts the same way on every step: over the
    // millions of rows of a near-flat edge it can leave the range the caller checked.
    if (!(std::fabs(f) < 2.0e9f)) [[unlikely]]
        return FloorInt(f);
#if defined(__GNUC__)
    if constexpr (kSse41) return static_cast<int>(__builtin_floorf(f));
#endif
    int i = static_cast<int>(f);
    return i - static_cast<int>(static_cast<float>(i) > f);
}

// A value in 1/65536 texel into the 32-bit fraction form of a texture coordinate: the low
// 32 bits of v * 2^shift, so that overflow repeats the texture.
inline uint32_t ToFraction(int64_t v, int shift) {
    return static_cast<uint32_t>(static_cast<uint64_t>(v) << shift);
}

// Portable forms of the saturating byte arithmetic; the SIMD forms below must match them.

// All four bytes min(255, a + b), without carries between bytes.
inline uint32_t AddSaturate4Portable(uint32_t a, uint32_t b) {
    uint32_t high = (a ^ b) & 0x80808080u;
    uint32_t both = a & b & 0x80808080u;
    uint32_t low = (a & 0x7F7F7F7Fu) + (b & 0x7F7F7F7Fu);
    uint32_t carry = both | (high & low);
    return (low ^ high) | ((carry >> 7) * 0xFFu);
}

inline uint32_t SubSaturate4Portable(uint32_t a, uint32_t b) {
    uint32_t s = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        s |= static_cast<uint32_t>(d > 0 ? d : 0) << shift;
    }
    return s;
}

// All four bytes min(255, a + b), as the sprites add.
inline uint32_t AddSaturate4(uint32_t a, uint32_t b) {
#if defined(VORK_ENGINE3D_SSE2)
    return static_cast<uint32_t>(_mm_cvtsi128_si32(
        _mm_adds_epu8(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b)))));
#else
    return AddSaturate4Portable(a, b);
#endif
}

inline uint32_t SubSaturate4(uint32_t a, uint32_t b) {
#if defined(VORK_ENGINE3D_SSE2)
    return static_cast<uint32_t>(_mm_cvtsi128_si32(
        _mm_subs_epu8(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b)))));
#else
    return SubSaturate4Portable(a, b);
#endif
}

// Per byte min(255, a + b) for blue, green and red; the top byte comes from b.
inline uint32_t AddSaturate(uint32_t a, uint32_t b) {
    return (AddSaturate4(a, b) & 0x00FFFFFFu) | (b & 0xFF000000u);
}

// Per byte max(0, a - b) for blue, green and red; the top byte comes from a.
inline uint32_t SubSaturate(uint32_t a, uint32_t b) {
    return (SubSaturate4(a, b) & 0x00FFFFFFu) | (a & 0xFF000000u);
}

// Sets n pixels to one colour (the block clear, once per frame over the whole target).
inline void FillPixels(uint32_t* p, size_t n, uint32_t colour) {
    size_t i = 0;
#if defined(VORK_ENGINE3D_SSE2)
    const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
    for (; i + 16 <= n; i += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 4), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 8), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 12), c);
    }
#endif
    for (; i < n; ++i) p[i] = colour;
}

inline uint32_t HalfBlend(uint32_t pixel, uint32_t texel) {
    return ((texel >> 1) & 0x7F7F7Fu) + ((pixel >> 1) & 0x7F7F7Fu);
}

}  // namespace engine3d
