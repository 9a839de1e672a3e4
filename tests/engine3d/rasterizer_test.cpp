/*
 * Draws small polygons with UV_Tex_Poly into targets in memory and compares pixels, pixel counts
 * and depth keys with values worked out by hand. A helper turns offsets from the screen centre
 * into camera-space vertices at one common depth; tests that need mixed depths or raw coordinates
 * build the vertices themselves. Coverage, culling and clipping come first, then texel lookup,
 * blending and depth, and at the end error reports and extreme input. Pixels and depth keys stay
 * on a target from one polygon to the next, so the drawing order matters wherever two polygons
 * share a target.
 */
#include "engine3d/rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine3d_test_util.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;

// Draws a polygon given by screen offsets from the centre, all at camera depth z.
void DrawScreenPoly(RasterTarget& t, std::vector<std::pair<float, float>> points, const uint32_t* tex, int w,
                    int h, int type, float z = 320.0f, const uint32_t* tex2 = nullptr, int w2 = 0, int h2 = 0,
                    std::vector<pdTexel> pairs = {}) {
    std::vector<pdVector> v;
    for (auto [x, y] : points) v.push_back(AtScreen(x, y, z));
    // Without pairs, each vertex gets texel position (0.5, 0.5), so the whole polygon samples a
    // single texel, which is enough for solid textures. A caller that passes pairs must give one
    // per point, because UV_Tex_Poly receives only the vertex count. The same pairs serve both
    // textures.
    if (pairs.empty()) pairs.assign(v.size(), pdTexel{0.5f, 0.5f});
    UV_Tex_Poly(&t.ctx, static_cast<int>(v.size()), v.data(), pairs.data(), pairs.data(), tex, w, h, tex2, w2,
                h2, type);
}

TEST(Rasterizer, SpanRulesOfTheExampleTriangle) {
    RasterTarget t;
    std::vector<uint32_t> red = Solid(2, 2, kRed);
    // A span covers the columns greater than its left edge, up to and including its right edge. At
    // row 5 the edges are at 0 and 5, which gives columns 1 to 5; at row 0 both are at 0, which
    // leaves nothing.
    DrawScreenPoly(t, {{0, 0}, {0, 10}, {10, 10}}, red.data(), 2, 2, kPolyAffine);
    auto drawnColumns = [&](int row) {
        std::vector<int> cols;
        for (int c = -20; c < 20; ++c) {
            if (t.At(c, row) == kRed) cols.push_back(c);
        }
        return cols;
    };
    EXPECT_TRUE(drawnColumns(0).empty());
    EXPECT_EQ(drawnColumns(5), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(drawnColumns(10), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(drawnColumns(11).empty());
    EXPECT_TRUE(drawnColumns(-1).empty());
    // Rows 1 to 10 hold 1 + 2 + ... + 10 = 55 pixels. The count also catches stray pixels outside
    // the window scanned by drawnColumns.
    EXPECT_EQ(t.CountNot(0), 55);
}

TEST(Rasterizer, ClockwiseTrianglesAreCulled) {
    RasterTarget t;
    std::vector<uint32_t> red = Solid(2, 2, kRed);
    // The two calls differ only in vertex order, so the empty first result comes from the facing
    // and not from the position. With rows growing downwards, (0,0), (10,10), (0,10) runs
    // clockwise on the screen.
    DrawScreenPoly(t, {{0, 0}, {10, 10}, {0, 10}}, red.data(), 2, 2, kPolyPersp);
    EXPECT_EQ(t.CountNot(0), 0);
    DrawScreenPoly(t, {{0, 0}, {0, 10}, {10, 10}}, red.data(), 2, 2, kPolyPersp);
    EXPECT_EQ(t.CountNot(0), 55);
}

TEST(Rasterizer, SharedVerticalEdgeBelongsToTheLeftTriangle) {
    RasterTarget t;
    std::vector<uint32_t> red = Solid(2, 2, kRed), green = Solid(2, 2, kGreen);
    DrawScreenPoly(t, {{4, 0}, {0, 5}, {4, 10}}, red.data(), 2, 2, kPolyAffine);
    // Green is drawn second at the same depth, so it would overwrite column 4 if its span began
    // there.
    DrawScreenPoly(t, {{4, 0}, {4, 10}, {8, 5}}, green.data(), 2, 2, kPolyAffine);
    for (int r = 1; r <= 9; ++r) EXPECT_EQ(t.At(4, r), kRed) << r;
    // Green starts at row 2 because its right edge grows by 0.8 per row: at row 1 it is at 4.8,
    // which reaches no column beyond 4, while at row 2 it is at 5.6 and covers column 5. Row 8
    // mirrors row 2.
    for (int r = 2; r <= 8; ++r) EXPECT_EQ(t.At(5, r), kGreen) << r;
}

TEST(Rasterizer, BehindAndAcrossTheNearPlane) {
    RasterTarget t;
    std::vector<uint32_t> red = Solid(2, 2, kRed);
    pdTexel pairs[3] = {};
    // The near plane is at depth 5, so even the vertices at 4.9 lie in front of it and no part is
    // left to draw.
    pdVector behind[3] = {{-10, 5, 4.9f}, {10, 5, 4.9f}, {0, 5, 2.5f}};
    UV_Tex_Poly(&t.ctx, 3, behind, pairs, pairs, red.data(), 2, 2, nullptr, 0, 0, kPolyPersp);
    EXPECT_EQ(t.CountNot(0), 0);

    // On the plane y = 5 the screen row of a depth z is 1600 / z; the far edge lies at
    // z = 10 (row 160) and the vertex at z = 2.5 is cut away at z = 5 (row 320, off screen).
    pdVector across[3] = {{-10, 5, 10}, {10, 5, 10}, {0, 5, 2.5f}};
    // The sign of this triple product tells which way the triangle faces as seen from the camera
    // at the origin; the polygons drawn in the tests above give a negative one. Here it is 375 -
    // 125 + 500 = 750, so two vertices are swapped to keep the triangle from being culled.
    if (across[0].x * (across[1].y * across[2].z - across[1].z * across[2].y) +
            across[0].y * (across[1].z * across[2].x - across[1].x * across[2].z) +
            across[0].z * (across[1].x * across[2].y - across[1].y * across[2].x) >
        0) {
        std::swap(across[0], across[1]);
    }
    UV_Tex_Poly(&t.ctx, 3, across, pairs, pairs, red.data(), 2, 2, nullptr, 0, 0, kPolyPersp);
    EXPECT_EQ(t.At(0, 159), 0u);
    EXPECT_EQ(t.At(0, 161), kRed);
    // At row 200 the depth is 8, where the triangle spans x = +-7.33, so +-293 pixels.
    EXPECT_EQ(t.At(-291, 200), kRed);
    EXPECT_EQ(t.At(-296, 200), 0u);
    EXPECT_EQ(t.At(291, 200), kRed);
    EXPECT_EQ(t.At(296, 200), 0u);
    // The cut part still reaches the bottom row.
    EXPECT_EQ(t.At(0, 239), kRed);
}

TEST(Rasterizer, LeftClipStartsAtScreenColumnZero) {
    RasterTarget t;
    std::vector<uint32_t> red = Solid(2, 2, kRed);
    DrawScreenPoly(t, {{-400, -10}, {-400, 10}, {0, 10}, {0, -10}}, red.data(), 2, 2, kPolyAffine);
    EXPECT_EQ(t.screen[(240 + 5) * 640 + 0], kRed);
    EXPECT_EQ(t.screen[(240 + 5) * 640 + 320], kRed);
    EXPECT_EQ(t.screen[(240 + 5) * 640 + 321], 0u);
    // This is the last pixel of the row above. A span begun at its unclipped negative column would
    // spill into it, since rows follow each other in memory.
    EXPECT_EQ(t.screen[(240 + 4) * 640 + 639], 0u);
    // And the right and bottom sides stay inside the target as well.
    RasterTarget u;
    DrawScreenPoly(u, {{-10, -10}, {-10, 400}, {400, 400}, {400, -10}}, red.data(), 2, 2, kPolyAffine);
    EXPECT_EQ(u.screen[479 * 640 + 639], kRed);
    // Columns -9 to 319 make 329. Rows -10 to 239 make 250, because the row on a flat top edge is
    // drawn too, while the column on the left edge is not.
    EXPECT_EQ(u.CountNot(0), 329 * 250);
}

TEST(Rasterizer, TextureRepeatsOutsideZeroToOne) {
    // Four texel columns of distinct colours; u from -0.5 to 1.5 across 200 pixels.
    std::vector<uint32_t> tex = {1, 2, 3, 4, 1, 2, 3, 4};
    for (int type : {kPolyAffine, kPolyPersp}) {
        RasterTarget t;
        // The first value of a pair is the texel row and the second the column, both counted in
        // texels, so -2 to 6 is -0.5 to 1.5 of a texture four texels wide. Both texture rows hold
        // the same colours, which leaves the column alone to decide the result.
        std::vector<pdTexel> pairs = {{0.5f, -2.0f}, {1.5f, -2.0f}, {1.5f, 6.0f}, {0.5f, 6.0f}};
        DrawScreenPoly(t, {{-100, -10}, {-100, 10}, {100, 10}, {100, -10}}, tex.data(), 4, 2, type, 320.0f,
                       nullptr, 0, 0, pairs);
        struct {
            int x;
            uint32_t texel;
        } expect[] = {{-90, 3}, {-60, 4}, {-30, 1}, {10, 3}, {40, 4}, {60, 1}, {85, 2}};
        // The column at x is -2 + 0.04 * (x + 100), rounded down and wrapped to 0..3. At x = -60
        // it is -0.4, which becomes -1, wraps to 3 and gives texel 4; rounding towards zero would
        // give texel 1 instead. At x = 60 it is 4.4, which wraps to 0 and gives texel 1.
        for (auto e : expect) EXPECT_EQ(t.At(e.x, 0), e.texel) << "type " << type << " x " << e.x;
    }
}

// One texel drawn over a uniform background, with the pixel that the given type must leave behind.
struct BlendCase {
    int type;
    uint32_t background, texel, expected;
};

class Blending : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Blending, PixelOfEachColourMode) {
    const BlendCase& c = GetParam();
    RasterTarget t(640, 480, c.background);
    std::vector<uint32_t> tex = Solid(2, 2, c.texel);
    DrawScreenPoly(t, {{0, 0}, {0, 20}, {20, 20}}, tex.data(), 2, 2, c.type);
    EXPECT_EQ(t.At(5, 15), c.expected);
}

// Additive types clamp each colour byte by itself: 0x10 + 0xF0 exceeds 255 and becomes 0xFF, while
// 0x102030 + 0x010203 stays below the limit and gives 0x112233. Half types take the mean rounded
// down, so 0xFF with 0 gives 0x7F. The plain type ignores the background.
INSTANTIATE_TEST_SUITE_P(Types, Blending,
                         ::testing::Values(BlendCase{kPolyPerspAdditive, kWhite, 0x123456, kWhite},
                                           BlendCase{kPolyAffineAdditive, 0x102030, 0xF0F0F0, 0xFFFFFF},
                                           BlendCase{kPolyAffineAdditive, 0x102030, 0x010203, 0x112233},
                                           BlendCase{kPolyPerspHalf, kWhite, 0, 0x7F7F7F},
                                           BlendCase{kPolyAffineHalf, 0x000000, 0xFEFEFE, 0x7F7F7F},
                                           BlendCase{kPolyPersp, kWhite, 0x00ABCDEF, 0x00ABCDEF}));

TEST(Rasterizer, AdditiveSurfacesDoNotHide) {
    RasterTarget t;
    std::vector<uint32_t> dim = Solid(2, 2, 0x101010), red = Solid(2, 2, kRed);
    DrawScreenPoly(t, {{0, 0}, {0, 20}, {20, 20}}, dim.data(), 2, 2, kPolyAffineAdditive, 100.0f);
    // The red polygon lies behind the additive one and is drawn after it. It shows only if the
    // additive pass left no depth key that hides it, and being opaque it replaces the dim colour
    // entirely.
    DrawScreenPoly(t, {{0, 0}, {0, 20}, {20, 20}}, red.data(), 2, 2, kPolyAffine, 200.0f);
    EXPECT_EQ(t.At(5, 15), kRed);
    // An opaque surface does hide what comes later behind it.
    std::vector<uint32_t> green = Solid(2, 2, kGreen);
    DrawScreenPoly(t, {{0, 0}, {0, 20}, {20, 20}}, green.data(), 2, 2, kPolyAffine, 300.0f);
    EXPECT_EQ(t.At(5, 15), kRed);
}

TEST(Rasterizer, EqualDepthLaterPixelWins) {
    RasterTarget t;
    std::vector<uint32_t> red = Solid(2, 2, kRed), green = Solid(2, 2, kGreen);
    for (int type : {kPolyAffine, kPolyPersp}) {
        DrawScreenPoly(t, {{0, 0}, {0, 20}, {20, 20}}, red.data(), 2, 2, type, 100.0f);
        DrawScreenPoly(t, {{0, 0}, {0, 20}, {20, 20}}, green.data(), 2, 2, type, 100.0f);
        EXPECT_EQ(t.At(5, 15), green[0]);
        // The target is not cleared between the types. Swapping the colours makes the second round
        // end in red where the first left green, so a pixel that was merely left over fails the
        // check.
        std::swap(red, green);
    }
}

TEST(Rasterizer, DepthKeyNearThePlane) {
    RasterTarget t;
    std::vector<uint32_t> red = Solid(2, 2, kRed);
    DrawScreenPoly(t, {{0, 0}, {0, 20}, {20, 20}}, red.data(), 2, 2, kPolyPersp, 6.0f);
    // 2^34 / 6 = 2863311530, of which the high 16 bits are 43690.
    EXPECT_EQ(t.DepthAt(5, 15), 43690);
    RasterTarget u;
    DrawScreenPoly(u, {{0, 0}, {0, 20}, {20, 20}}, red.data(), 2, 2, kPolyAffine, 6.0f);
    EXPECT_EQ(u.DepthAt(5, 15), 43690);
}

TEST(Rasterizer, TwoTextureTypesWithBlackSecondTexture) {
    // A texture with texel variation, drawn once plain and once with an all-black second texture.
    std::vector<uint32_t> tex(16 * 16);
    for (int i = 0; i < 256; ++i) tex[i] = static_cast<uint32_t>(i * 0x010203);
    std::vector<uint32_t> black = Solid(8, 8, 0);
    std::vector<pdTexel> pairs = {{0, 0}, {16, 0}, {16, 16}};
    // The three depths differ, so affine and perspective mapping pick different texels. Each
    // two-texture type is therefore compared with the plain type of its own mapping.
    pdVector v[3] = {{0, 0, 50}, {0, 40, 200}, {60, 40, 120}};
    pdTexel p2[3] = {{0, 0}, {8, 0}, {8, 8}};
    struct {
        int plain, twoTex;
    } cases[] = {{kPolyPersp, kPolyPerspAdd2},
                 {kPolyPersp, kPolyPerspSub2},
                 {kPolyAffine, kPolyAffineAdd2},
                 {kPolyAffine, kPolyAffineSub2}};
    for (auto c : cases) {
        RasterTarget a, b;
        UV_Tex_Poly(&a.ctx, 3, v, pairs.data(), p2, tex.data(), 16, 16, nullptr, 0, 0, c.plain);
        UV_Tex_Poly(&b.ctx, 3, v, pairs.data(), p2, tex.data(), 16, 16, black.data(), 8, 8, c.twoTex);
        // Two empty images would also be equal, so the plain one must first show a good number of
        // pixels.
        EXPECT_GT(a.CountNot(0), 1000);
        EXPECT_EQ(a.screen, b.screen) << c.twoTex;
    }
}

TEST(Rasterizer, TwoTextureAddAndSubtractSaturate) {
    std::vector<uint32_t> t1 = Solid(2, 2, 0x80FF10), t2 = Solid(2, 2, 0x90012F);
    struct {
        int type;
        uint32_t expected;
    } cases[] = {{kPolyAffineAdd2, 0xFFFF3F},
                 {kPolyPerspAdd2, 0xFFFF3F},
                 {kPolyAffineSub2, 0x00FE00},
                 {kPolyPerspSub2, 0x00FE00}};
    // Each byte is clamped without a carry or borrow into its neighbour. Adding gives 0x80 + 0x90
    // -> 0xFF, 0xFF + 0x01 -> 0xFF and 0x10 + 0x2F = 0x3F; subtracting gives 0, 0xFE and 0.
    for (auto c : cases) {
        RasterTarget t;
        DrawScreenPoly(t, {{0, 0}, {0, 20}, {20, 20}}, t1.data(), 2, 2, c.type, 320.0f, t2.data(), 2, 2);
        EXPECT_EQ(t.At(5, 15), c.expected) << c.type;
    }
}

// The flags choose which pointer is null for a call that is otherwise drawable; code and text are
// the error that must be reported.
struct ErrorCase {
    bool nullTex1, nullScreen, nullTex2;
    int type;
    int code;
    const char* text;
};

class PolyErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PolyErrors, ReportedAndNothingDrawn) {
    const ErrorCase& c = GetParam();
    RasterTarget t;
    std::vector<uint32_t> tex = Solid(2, 2, kRed);
    if (c.nullScreen) t.ctx.screen = nullptr;
    DrawScreenPoly(t, {{0, 0}, {0, 20}, {20, 20}}, c.nullTex1 ? nullptr : tex.data(), 2, 2, c.type, 320.0f,
                   c.nullTex2 ? nullptr : tex.data(), 2, 2);
    EXPECT_EQ(GetLastErrorCode(), c.code);
    EXPECT_NE(ErrorLog().find(c.text), std::string::npos) << ErrorLog();
    EXPECT_EQ(t.CountNot(0), 0);
}

// Type 10 is the first value past the valid range 0 to 9. A null second texture is tested with
// types that read it; the plain types above are drawn without one.
INSTANTIATE_TEST_SUITE_P(
    Checks, PolyErrors,
    ::testing::Values(ErrorCase{true, false, false, kPolyPersp, 12, "tex1 was null in UV_Tex_Poly"},
                      ErrorCase{false, true, false, kPolyPersp, 12,
                                "pd3dsoft_screen was null in UV_Tex_Poly"},
                      ErrorCase{false, false, false, 10, 8, "wrong type in UV_Tex_Poly"},
                      ErrorCase{false, false, true, kPolyAffineAdd2, 12, "tex2 was null in UV_Tex_Poly"},
                      ErrorCase{false, false, true, kPolyPerspSub2, 12, "tex2 was null in UV_Tex_Poly"}));

TEST(Rasterizer, TooManyVerticesAreRefused) {
    RasterTarget t;
    std::vector<uint32_t> tex = Solid(2, 2, kRed);
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < 51; ++i) {
        // The negative angle walks the circle counterclockwise on the screen, so the polygon faces
        // the camera and its vertex count is the only reason to refuse it.
        float a = -6.2831853f * static_cast<float>(i) / 51.0f;
        points.push_back({50.0f * std::cos(a), 50.0f * std::sin(a)});
    }
    DrawScreenPoly(t, points, tex.data(), 2, 2, kPolyAffine);
    EXPECT_NE(ErrorLog().find("3: general overflow | polygon too long in PdDrawPolyUAff"), std::string::npos);
    EXPECT_EQ(t.CountNot(0), 0);
    // Fifty vertices are the most that is accepted. Dropping the last point cuts off just a thin
    // corner of the circle.
    points.resize(50);
    // The refusal above has set an error code, which must be cleared before the check for 0 can
    // say anything about the second call.
    ResetErrorReport();
    DrawScreenPoly(t, points, tex.data(), 2, 2, kPolyAffine);
    EXPECT_EQ(GetLastErrorCode(), 0);
    // A circle of radius 50 covers about 7854 pixels, so 7000 leaves room for the flattened rim
    // but not for a missing part.
    EXPECT_GT(t.CountNot(0), 7000);
}

TEST(Rasterizer, HugeAndInvalidCoordinatesStayInside) {
    // The screen sits between guard rows of its own width: a write outside it lands in them.
    RasterTarget t(64, 48);
    const int guardRows = 48;
    const uint32_t guard = 0x5A5A5A5Au;
    std::vector<uint32_t> padded(size_t(64) * (48 + 2 * guardRows), guard);
    uint32_t* screen = padded.data() + size_t(64) * guardRows;
    std::fill(screen, screen + 64 * 48, 0u);
    pd3DsoftSetScreen(&t.ctx, screen);
    std::vector<uint32_t> tex = Solid(4, 4, kRed);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    pdTexel pairs[3] = {{1e30f, -1e30f}, {nan, 0}, {0, inf}};
    // Finite but huge, NaN, infinite and tiny coordinates, the last exactly on the near plane. In
    // C++, converting a float to an integer type that cannot hold it is undefined, so such values
    // must be caught before they become columns, rows or texel positions.
    pdVector cases[][3] = {{{-1e30f, -1e30f, 6}, {-1e30f, 1e30f, 6}, {1e30f, 1e30f, 6}},
                           {{nan, 0, 10}, {0, nan, 10}, {1, 1, nan}},
                           {{-inf, 0, 10}, {0, inf, 10}, {inf, inf, 10}},
                           {{0, 0, 5}, {0, 1e-30f, 5}, {1e-30f, 1e-30f, 5}}};
    for (auto& v : cases) {
        for (int type = 0; type <= 9; ++type) {
            UV_Tex_Poly(&t.ctx, 3, v, pairs, pairs, tex.data(), 4, 4, tex.data(), 4, 4, type);
        }
    }
    // A valid triangle reaching far past every border is clipped to exactly the screen.
    std::fill(screen, screen + 64 * 48, 0u);
    pd3DsoftFrameStart(&t.ctx, 1);
    pdVector huge[3] = {AtScreen(-1e5f, 1e5f, 6), AtScreen(1e5f, 1e5f, 6), AtScreen(0, -1e5f, 6)};
    pdTexel inside[3] = {{0, 0}, {3, 0}, {0, 3}};
    UV_Tex_Poly(&t.ctx, 3, huge, inside, inside, tex.data(), 4, 4, tex.data(), 4, 4, 0);
    EXPECT_EQ(std::count(screen, screen + 64 * 48, kRed), 64 * 48);
    const size_t after = size_t(64) * (guardRows + 48);
    for (size_t i = 0; i < padded.size(); ++i) {
        // The screen takes words 3072 to 6143 of the 9216; the rest is guard.
        if (i >= size_t(64) * guardRows && i < after) continue;
        ASSERT_EQ(padded[i], guard) << "written outside the screen at word " << i;
    }
    // The textures are only read, whatever the coordinates were.
    EXPECT_EQ(tex, Solid(4, 4, kRed));
}

// Edges a hair from horizontal between the near plane and far away: their depth slopes reach
// the clamp of the conversions, and the affine edge walk steps such keys. Every row of the
// triangle is still drawn and nothing outside it (the sanitizer build checks the arithmetic).
TEST(Rasterizer, NearlyFlatEdgesAtExtremeDepthsDrawTheirRows) {
    std::vector<uint32_t> tex = Solid(4, 4, kRed), black = Solid(4, 4, 0);
    // The last lift is subnormal, so dividing by it can overflow to infinity.
    const float lifts[] = {1e-3f, 1e-12f, 1e-30f, 1e-40f};
    const float depths[][3] = {{5.0f, 5.0f, 1.0e4f}, {1.0e4f, 5.0f, 5.0f}, {5.0f, 1.0e4f, 5.0f}};
    // Screen x and y of the three vertices, y = 1 standing for the lifted one: the hair-flat
    // edge on the right chain, then on the left one (whose depth keys are walked).
    const float shapes[2][2][3] = {{{0.0f, 0.0f, 20.0f}, {0.0f, 20.0f, 1.0f}},
                                   {{20.0f, -20.0f, 0.0f}, {0.0f, 1.0f, 20.0f}}};
    for (const auto& shape : shapes) {
        for (float lift : lifts) {
            for (const auto& z : depths) {
                for (int type = 0; type <= 9; ++type) {
                    RasterTarget t(64, 48);
                    pdVector v[3];
                    for (int k = 0; k < 3; ++k) {
                        // The value 1 is a marker and not a coordinate. The other y values are 0
                        // and 20, so the exact comparison is unambiguous.
                        float sx = shape[0][k], sy = shape[1][k] == 1.0f ? lift : shape[1][k];
                        // Multiplying by z / 32 undoes the projection of a target 64 pixels wide,
                        // so the vertex lands on column sx at whatever depth it has. For example,
                        // sx = 20 at z = 5 gives x = 3.125.
                        v[k] = {sx * z[k] / 32.0f, sy * z[k] / 32.0f, z[k]};
                    }
                    pdTexel pairs[3] = {{0, 0}, {3, 0}, {0, 3}};
                    UV_Tex_Poly(&t.ctx, 3, v, pairs, pairs, tex.data(), 4, 4, black.data(), 4, 4, type);
                    for (int r = -24; r < 24; ++r) {
                        int drawn = 0;
                        for (int c = -32; c < 32; ++c) {
                            // Tested against 0 and not against red, because the half types leave a
                            // darker red on the black background.
                            if (t.At(c, r) == 0) continue;
                            ++drawn;
                            ASSERT_TRUE(c >= -20 && c <= 20 && r >= 0 && r <= 20)
                                << c << "," << r << " lift " << lift << " type " << type;
                        }
                        // Rows 19 and 20 are left out because the first shape is at most one pixel
                        // wide there, so rounding may decide whether a column is hit. Row 0 holds
                        // the nearly flat edge itself.
                        if (r > 0 && r < 19) {
                            ASSERT_GT(drawn, 0) << "row " << r << " lift " << lift << " type " << type;
                        }
                    }
                }
            }
        }
    }
}

TEST(Rasterizer, SliverOfSubnormalHeightDrawsNothing) {
    // Edges this flat have slopes near the float limit; the span ends then lie billions of
    // pixels apart on the wrong sides.
    RasterTarget t(64, 48);
    std::vector<uint32_t> tex = Solid(4, 4, kRed);
    for (int type = 0; type <= 9; ++type) {
        // The vertex order faces the camera, so culling does not account for the empty result. The
        // polygon touches row 0 only at its lowest vertex, where its span has no width.
        DrawScreenPoly(t, {{0.00072f, -2.5e-42f}, {0.00073f, 0.0f}, {9.6f, -2.5e-42f}}, tex.data(), 4, 4,
                       type, 320.0f, tex.data(), 4, 4);
    }
    EXPECT_EQ(t.CountNot(0), 0);
}

}  // namespace
