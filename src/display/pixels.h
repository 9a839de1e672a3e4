// Whole-run and rectangle operations on 32-bit 0x00RRGGBB pixels. They allocate nothing,
// own nothing and report nothing; callers pass valid buffers for the sizes they give.
#pragma once

#include <cstdint>

// Output layout of ConvertPixels: 15, 16, 24 or 32 bits per pixel.
void SetConvertDepth(int depth);
int GetConvertDepth();
// Writes count pixels in the display layout; at 24 bits only whole groups of four.
void ConvertPixels(void* out, const uint32_t* in, int count);

// 0: plain C++ only, 1: up to SSE2, 2 (the default): the widest the processor has.
// Every level gives the same bytes; tests use it to check the narrower paths.
void LimitPixelPaths(int level);
// The 32-bit layout and every path the processor has, as at start.
void ResetPixelState();

// Pair-wise operations: count / 2 pairs, so an odd last pixel is left alone.
void AverageBuffers(uint32_t* dst, const uint32_t* src, int count);
void DarkenBuffer(uint32_t* buf, int count, int level);
void MixBuffers(uint32_t* dst, const uint32_t* src, int srcLevel, int dstLevel, int count);
// Level 0 shows src, 255 keeps dst; a subtractive fade, not an alpha blend.
void CrossFadeBuffers(uint32_t* dst, const uint32_t* src, int level, int count);

// Clipped copies of picture src (srcWidth x srcHeight) to (x, y) of picture dst.
void BlitCopy(uint32_t* dst, int dstWidth, int dstHeight, int x, int y, const uint32_t* src, int srcWidth,
              int srcHeight);
// Source pixels that are exactly 0 are skipped.
void BlitTransparent(uint32_t* dst, int dstWidth, int dstHeight, int x, int y, const uint32_t* src,
                     int srcWidth, int srcHeight);
// Per-byte saturating addition; black leaves the target unchanged.
void BlitAdditive(uint32_t* dst, int dstWidth, int dstHeight, int x, int y, const uint32_t* src, int srcWidth,
                  int srcHeight);
