#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine3d/raster_math.h"
#include "engine3d/rasterizer.h"
#include "engine3d/sprites.h"
#include "engine3d_test_util.h"

namespace {

uint32_t PerByte(uint32_t a, uint32_t b, bool add) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Widening to int leaves room for 255 + 255 = 510 and 0 - 255 = -255, so clamping happens
        // after the exact result is known.
        int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
        int v = add ? std::min(255, x + y) : std::max(0, x - y);
        out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}

TEST(PixelArithmetic, SaturatingBytesMatchTheDefinition) {
    std::mt19937 rng(7);
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            // Every byte pair in the lowest byte, random neighbours to catch carries between bytes.
            uint32_t a = (rng() & 0xFFFFFF00u) | static_cast<uint32_t>(x);
            uint32_t b = (rng() & 0xFFFFFF00u) | static_cast<uint32_t>(y);
            ASSERT_EQ(engine3d::AddSaturate4Portable(a, b), PerByte(a, b, true)) << a << " " << b;
            ASSERT_EQ(engine3d::AddSaturate4(a, b), PerByte(a, b, true));
            ASSERT_EQ(engine3d::SubSaturate4Portable(a, b), PerByte(a, b, false));
            ASSERT_EQ(engine3d::SubSaturate4(a, b), PerByte(a, b, false));
        }
    }
    // The top byte is not computed here: the sum would be 0x03 and the clamped difference 0, but
    // the results carry 0x02 from the second argument and 0x01 from the first.
    EXPECT_EQ(engine3d::AddSaturate(0x01102030, 0x02F0F0F0), 0x02FFFFFFu);
    EXPECT_EQ(engine3d::SubSaturate(0x01102030, 0x02F00010), 0x01002020u);
}

// Random polygons of every type, sprites and outlines, drawn with the plain loops, with the
// SIMD span loops alone and with the converters built for newer processors: all three must
// leave the same pixels and depth values. Large polygons give long spans, small ones the short
// spans of a detailed scene; a few carry texture coordinates or edges beyond the 32-bit range,
// which take the checked conversions.
TEST(PixelArithmetic, SimdAndPlainLoopsGiveTheSameBytes) {
    struct Setting {
        int simd, newer;
    };
    const Setting settings[] = {{0, 0}, {1, 0}, {1, 1}};
    std::vector<uint32_t> images[3];
    std::vector<uint16_t> depths[3];
    for (int pass = 0; pass < 3; ++pass) {
        pd3DsoftSetSimd(settings[pass].simd);
        pd3DsoftSetNewerConverters(settings[pass].newer);
        std::mt19937 rng(12345);
        std::uniform_real_distribution<float> pos(-400, 400), depth(3, 600), uv(-300, 300), near(-1, 1);
        RasterTarget t;
        for (auto& p : t.screen) p = rng() & 0x00FFFFFF;
        pd3DsoftSetZoom(&t.ctx, 1.3f);
        std::vector<uint32_t> t1(128 * 64), t2(32 * 16);
        for (auto& p : t1) p = rng();
        for (auto& p : t2) p = rng();
        for (int i = 0; i < 8000; ++i) {
            pdVector v[4];
            pdTexel a[4], b[4];
            const bool small = i % 2 == 1;
            const pdVector centre{pos(rng), pos(rng), depth(rng)};
            for (int k = 0; k < 4; ++k) {
                v[k] = small ? pdVector{centre.x + near(rng) * 20, centre.y + near(rng) * 20,
                                        centre.z + near(rng) * 4}
                             : pdVector{pos(rng), pos(rng), depth(rng)};
                a[k] = {uv(rng), uv(rng)};
                b[k] = {uv(rng), uv(rng)};
            }
            if (i % 50 == 7) a[1].column = 4.0e6f;  // beyond 2^31 in 1/65536 texel
            if (i % 50 == 17) v[2].x = 1.0e8f;      // an edge far outside the screen
            UV_Tex_Poly(&t.ctx, 3 + (i / 2) % 2, v, a, b, t1.data(), 128, 64, t2.data(), 32, 16,
                        (i / 2) % 10);
            if (i % 40 == 0) Additive3DSprite(&t.ctx, v[0], pos(rng) / 4, pos(rng) / 4, t2.data(), 32, 16);
            if (i % 40 == 20) pd3DsoftOutlineTri(&t.ctx, 3, v, t1.data(), i % 4);
        }
        images[pass] = t.screen;
        depths[pass].assign(t.ctx.depth, t.ctx.depth + 640 * 480);
    }
    pd3DsoftSetSimd(1);
    pd3DsoftSetNewerConverters(1);
    for (int pass = 1; pass < 3; ++pass) {
        EXPECT_EQ(images[0], images[pass]) << "setting " << pass;
        EXPECT_EQ(depths[0], depths[pass]) << "setting " << pass;
    }
}

}  // namespace
