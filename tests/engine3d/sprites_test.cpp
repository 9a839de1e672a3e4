#include "engine3d/sprites.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine3d_test_util.h"

namespace {

constexpr uint32_t kRed = 0xFF0000;

// A texture whose texel (r, c) is r << 8 | c, so every sample tells where it came from.
std::vector<uint32_t> CoordTexture(int w, int h) {
    std::vector<uint32_t> tex(w * h);
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) tex[r * w + c] = static_cast<uint32_t>(r << 8 | c);
    }
    return tex;
}

// At depth 320 one world unit is one pixel, so size is the sprite's size in pixels and the
// centre (x, y) its offset from the screen centre.
void Sprite(RasterTarget& t, float x, float y, float size, const std::vector<uint32_t>& tex, int w, int h,
            float z = 320.0f) {
    Additive3DSprite(&t.ctx, AtScreen(x, y, z), size * z / 320.0f, size * z / 320.0f, tex.data(), w, h);
}

TEST(Sprites, ScaleTwoDoublesEveryTexel) {
    RasterTarget t;
    std::vector<uint32_t> tex = CoordTexture(32, 32);
    Sprite(t, 0, 0, 64, tex, 32, 32);
    EXPECT_EQ(t.CountNot(0), 64 * 64 - 4);  // texel (0, 0) is 0 and covers four pixels
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(t.screen[(208 + y) * 640 + 288 + x], static_cast<uint32_t>((y / 2) << 8 | (x / 2)))
                << x << "," << y;
        }
    }
}

TEST(Sprites, ScaleHalfUsesEverySecondTexel) {
    RasterTarget t;
    std::vector<uint32_t> tex = CoordTexture(32, 32);
    Sprite(t, 0, 0, 16, tex, 32, 32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(t.screen[(232 + y) * 640 + 312 + x], static_cast<uint32_t>((2 * y) << 8 | (2 * x)));
        }
    }
    EXPECT_EQ(t.CountNot(0), 16 * 16 - 1);
}

TEST(Sprites, LeftClipSkipsSourceColumns) {
    RasterTarget t;
    std::vector<uint32_t> tex = CoordTexture(32, 32);
    // Centre at screen column 6 with a width of 32: left = -10.
    Sprite(t, -314, 0, 32, tex, 32, 32);
    EXPECT_EQ(t.screen[(224 + 1) * 640 + 0], static_cast<uint32_t>(1 << 8 | 10));
    EXPECT_EQ(t.screen[(224 + 1) * 640 + 21], static_cast<uint32_t>(1 << 8 | 31));
    EXPECT_EQ(t.screen[(224 + 1) * 640 + 22], 0u);
    EXPECT_EQ(t.screen[(224 + 1) * 640 + 639], 0u);
}

TEST(Sprites, AddsWithSaturation) {
    std::vector<uint32_t> black = Solid(8, 8, 0), white = Solid(8, 8, 0xFFFFFF), grey = Solid(8, 8, 0x102030);
    RasterTarget t(640, 480, 0x00806040);
    Sprite(t, 0, 0, 16, black, 8, 8);
    EXPECT_EQ(t.CountNot(0x00806040), 0);
    Sprite(t, 0, 0, 16, grey, 8, 8);
    EXPECT_EQ(t.At(0, 0), 0x00908070u);
    Sprite(t, 0, 0, 16, white, 8, 8);
    EXPECT_EQ(t.CountNot(0x00806040), 16 * 16);
    EXPECT_EQ(t.At(-8, -8), 0xFFFFFFu);
    EXPECT_EQ(t.At(7, 7), 0xFFFFFFu);
    EXPECT_EQ(t.At(8, 8), 0x00806040u);
}

TEST(Sprites, NearPlaneAndDepthAtTheCentre) {
    std::vector<uint32_t> white = Solid(8, 8, 0xFFFFFF), red = Solid(2, 2, kRed);
    RasterTarget t;
    Sprite(t, 0, 0, 16, white, 8, 8, 4.9f);
    EXPECT_EQ(t.CountNot(0), 0);

    // A small opaque triangle over the screen centre, nearer than the sprite.
    pdVector tri[3] = {AtScreen(-2, -2, 100), AtScreen(-2, 2, 100), AtScreen(2, 2, 100)};
    pdTexel pairs[3] = {};
    UV_Tex_Poly(&t.ctx, 3, tri, pairs, pairs, red.data(), 2, 2, nullptr, 0, 0, kPolyAffine);
    int drawn = t.CountNot(0);
    ASSERT_GT(drawn, 0);
    ASSERT_EQ(t.At(0, 0), kRed);
    Sprite(t, 0, 0, 64, white, 8, 8, 200.0f);
    EXPECT_EQ(t.CountNot(0), drawn);
    Sprite(t, 0, 0, 64, white, 8, 8, 50.0f);
    EXPECT_GT(t.CountNot(0), drawn);
}

TEST(Sprites, NullTextureAndScreenAreReported) {
    RasterTarget t;
    std::vector<uint32_t> white = Solid(8, 8, 0xFFFFFF);
    Additive3DSprite(&t.ctx, {0, 0, 100}, 1, 1, nullptr, 8, 8);
    EXPECT_NE(ErrorLog().find("12: null pointer | tex was null in Additive3DSprite"), std::string::npos);
    t.ctx.screen = nullptr;
    Additive3DSprite(&t.ctx, {0, 0, 100}, 1, 1, white.data(), 8, 8);
    EXPECT_NE(ErrorLog().find("pd3dsoft_screen was null in Additive3DSprite"), std::string::npos);
}

TEST(Sprites, HugeAndOffScreenSpritesStayInside) {
    RasterTarget t(64, 48);
    std::vector<uint32_t> white = Solid(8, 8, 0x010101);
    for (float x : {-1e6f, -40.0f, 0.0f, 40.0f, 1e6f}) {
        for (float size : {1e-3f, 1.0f, 1e5f, 1e9f})
            Additive3DSprite(&t.ctx, {x, x, 5}, size, size, white.data(), 8, 8);
    }
    EXPECT_GT(t.CountNot(0), 0);
}

// Outlines: with the 640 x 480 target and depth 320, a vertex (x, y) ends up at screen
// column 321 + x and row 241 + y, since the lines add one to every coordinate.
TEST(Outlines, HorizontalEdgeDrawsTwoRowsWithoutItsFarEnd) {
    RasterTarget t;
    pd3DsoftLine(&t.ctx, 100, 50, 120, 50, 1000, 1000, kRed);
    for (int x = 101; x <= 120; ++x) {
        EXPECT_EQ(t.screen[51 * 640 + x], kRed) << x;
        EXPECT_EQ(t.screen[50 * 640 + x], kRed) << x;
    }
    EXPECT_EQ(t.screen[51 * 640 + 121], 0u);
    EXPECT_EQ(t.screen[51 * 640 + 100], 0u);
    EXPECT_EQ(t.CountNot(0), 40);
    EXPECT_EQ(t.ctx.depth[51 * 640 + 101], 1000);
}

TEST(Outlines, DepthTestAndAntiAliasing) {
    RasterTarget t;
    // A steep line: a half-pixel minor fraction blends both neighbours and keeps the centre solid.
    pd3DsoftLine(&t.ctx, 100, 100, 101, 120, 500, 500, 0x00FF00FF);
    int solid = 0, blended = 0;
    for (uint32_t p : t.screen) {
        solid += p == 0x00FF00FFu;
        blended += p != 0 && p != 0x00FF00FFu;
    }
    EXPECT_EQ(solid + blended > 20, true);
    EXPECT_GT(blended, 0);
    // A farther line does not overwrite the nearer one.
    RasterTarget u;
    pd3DsoftLine(&u.ctx, 100, 50, 120, 50, 1000, 1000, kRed);
    pd3DsoftLine(&u.ctx, 100, 50, 120, 50, 900, 900, 0x0000FF);
    EXPECT_EQ(u.screen[51 * 640 + 110], kRed);
}

TEST(Outlines, TriangleNearPlaneWindowAndFaces) {
    std::vector<uint32_t> tex = {kRed, 1, 2, 3};
    pdVector tri[3] = {AtScreen(0, 0), AtScreen(0, 50), AtScreen(50, 50)};
    {
        RasterTarget t;
        pd3DsoftOutlineTri(&t.ctx, 3, tri, tex.data(), 0);
        EXPECT_GT(t.CountNot(0), 100);
        EXPECT_EQ(t.screen[(241 + 20) * 640 + 321], kRed);
    }
    {
        RasterTarget t;
        pdVector near[3] = {tri[0], tri[1], tri[2]};
        near[1].z = 4.0f;
        pd3DsoftOutlineTri(&t.ctx, 3, near, tex.data(), 3);
        EXPECT_EQ(t.CountNot(0), 0);
    }
    {
        // Front face with an odd mode, and a back face with an even one: nothing.
        RasterTarget t;
        pd3DsoftOutlineTri(&t.ctx, 3, tri, tex.data(), 1);
        pdVector back[3] = {tri[0], tri[2], tri[1]};
        pd3DsoftOutlineTri(&t.ctx, 3, back, tex.data(), 2);
        EXPECT_EQ(t.CountNot(0), 0);
        pd3DsoftOutlineTri(&t.ctx, 3, back, tex.data(), 3);
        EXPECT_GT(t.CountNot(0), 100);
    }
    {
        // Every vertex outside the clip window: no edge is drawn, even those crossing the screen.
        RasterTarget t;
        pdVector wide[3] = {AtScreen(-1000, -10), AtScreen(0, 1000), AtScreen(1000, -10)};
        pd3DsoftOutlineTri(&t.ctx, 3, wide, tex.data(), 3);
        EXPECT_EQ(t.CountNot(0), 0);
    }
}

}  // namespace
