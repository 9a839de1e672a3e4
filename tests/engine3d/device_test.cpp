/*
 * Exercises the software 3D device through its public calls, from construction to triangles,
 * sprites and matrices, judging results by return values, fields, the error log and the pixels
 * left in plain 32-bit buffers. Drawing tests register a texture, open a block with one of the
 * StartRender calls, draw, close it with EndRender and then inspect or count pixels. Errors
 * collect in one report shared by all devices, so tests that read it reset it first and then look
 * for the expected text. Parameterized suites cover the case tables for sizes, triangle facing and
 * polygon type.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine3d/pd3d.h"
#include "engine3d_test_util.h"

namespace {

// One screen size with the error code the constructor should leave behind. A code of 0 also
// selects the success branch of the test, where logged is not used.
struct ConstructCase {
    int width, height;
    int code;
    const char* logged;  // empty: nothing logged
};

class Construction : public ::testing::TestWithParam<ConstructCase> {};

// The report is reset before the device is built because the constructor itself writes to it. A
// refused size throws nothing: the object exists with initialized at 0, and the caller has to look
// at that field or at the error code.
TEST_P(Construction, ChecksSizesAndLogs) {
    const ConstructCase& c = GetParam();
    ResetErrorReport();
    pd3Dsoftware device(0, c.width, c.height);
    EXPECT_EQ(GetLastErrorCode(), c.code);
    if (c.code == 0) {
        EXPECT_EQ(ErrorLog(), "");
        EXPECT_EQ(device.initialized, 1);
        EXPECT_EQ(device.maxWidth, c.width);
    } else {
        // This is a substring search, so a case may give the full log line with its code and line
        // ending or just the message.
        EXPECT_NE(ErrorLog().find(c.logged), std::string::npos) << ErrorLog();
        EXPECT_EQ(device.initialized, 0);
    }
}

// Width 1 is odd as well as too small, yet it must give the width/height message, so the range
// check has to win over the odd-size check. 641 is in range and reaches the odd check.
INSTANTIATE_TEST_SUITE_P(
    Sizes, Construction,
    ::testing::Values(
        ConstructCase{640, 480, 0, ""},
        ConstructCase{641, 480, 10,
                      "10: illegal parameter | odd screen dimension in pd3D::pd3D (641 x 480)\r\n"},
        ConstructCase{1, 480, 10, "10: illegal parameter | illegal screen width/height in pd3D::pd3D\r\n"},
        ConstructCase{640, 0, 10, "illegal screen width/height in pd3D::pd3D"}));

// The device fills slot 0 itself during construction, so textureCount starts at 1 and the first
// texture a caller adds gets number 1. Number 0 therefore always means the built-in 64 x 64
// pattern.
TEST(Device, FallbackTextureInSlotZero) {
    ResetErrorReport();
    pd3Dsoftware device(0, 640, 480);
    EXPECT_EQ(device.textureCount, 1);
    EXPECT_STREQ(device.textures[0].name, "$$dummy$$");
    EXPECT_EQ(device.textures[0].width, 64);
    EXPECT_EQ(device.textures[0].height, 64);
    ASSERT_NE(device.textures[0].pixels, nullptr);
    EXPECT_EQ(device.textures[0].pixels[0], 0u);
    // Row 0, column 1 worked out by hand from the formula: A = 159.77, B = -179.7.
    EXPECT_EQ(device.textures[0].pixels[1], 0xBD0000u);
    std::vector<uint32_t> pixels(16, 1);
    EXPECT_EQ(device.DirectNewTexture("first", pixels.data(), 4, 4), 1);
}

// Each entry is built as code, colon, text for the code, bar, message and CR LF. A code without a
// text of its own, such as 99, keeps its number and gets the extended text.
TEST(Device, ErrorLogLineFormatAndFullLog) {
    ResetErrorReport();
    ReportError(8, "illegal call to pd3D::SetCamera, pd3D not initialized");
    EXPECT_EQ(ErrorLog(),
              "8: operation not supported | illegal call to pd3D::SetCamera, pd3D not initialized\r\n");
    ReportError(99, "x");
    EXPECT_NE(ErrorLog().find("99: extended error code | x\r\n"), std::string::npos);

    // The log must be empty here for the byte count to hold: (16 + 80) * 10 = 960.
    ResetErrorReport();
    // Entries of code 0 are 16 bytes plus the message: ten of 80 characters fill 960 bytes.
    std::string eighty(80, 'a');
    for (int i = 0; i < 10; ++i) ReportError(0, eighty.c_str());
    ASSERT_EQ(ErrorLog().size(), 960u);
    EXPECT_EQ(GetLastErrorCode(), 0);
    // An entry that no longer fits is dropped whole rather than cut short, so the size stays at
    // 960. The error code is still updated, which means the last code can be newer than the last
    // line in the log.
    ReportError(5, "twenty characters...");
    EXPECT_EQ(ErrorLog().size(), 960u);
    EXPECT_EQ(GetLastErrorCode(), 5);
    ReportError(0, "");
    EXPECT_EQ(GetLastErrorCode(), 5);
}

// Each call on a device that failed to construct must log its own message and return without doing
// its work. Calls with a result give a neutral one: a null manager, or 0 for IsRendering.
TEST(Device, UninitializedDeviceRefusesCalls) {
    ResetErrorReport();
    // Width 3 is refused by the constructor, which leaves initialized at 0 for the calls below.
    pd3Dsoftware device(0, 3, 480);
    std::vector<uint32_t> screen(640 * 480);
    pdMatrix m;
    pdVector v;
    device.SetCamera({0, 0, 0}, 0, 0, 0);
    device.GetCamMatrix(m);
    device.Transform(v, v);
    device.StartRender(screen.data(), screen.data(), 640, 480);
    device.EndRender();
    EXPECT_EQ(device.CreateTextureManager(), nullptr);
    // This query also logs a refusal, and the list below looks for it.
    EXPECT_EQ(device.IsRendering(), 0);
    for (const char* text : {"illegal call to pd3D::SetCamera, pd3D not initialized",
                             "illegal call to pd3D::GetCamMatrix, pd3D not initialized",
                             "illegal call to pd3D::Transform, pd3D not initialized",
                             "illegal call to StartRender, pd3Dsoftware not initialized",
                             "illegal call to EndRender, pd3Dsoftware not initialized",
                             "illegal call to pd3D::CreateTextureManager, pd3D not initialized",
                             "illegal call to pd3D::IsRendering, pd3D not initialized"}) {
        EXPECT_NE(ErrorLog().find(text), std::string::npos) << text;
    }
    // The field is read directly because IsRendering answers 0 on an uninitialized device whatever
    // the field holds.
    EXPECT_EQ(device.rendering, 0);
}

// Gives each test a working 640 x 480 device, a black screen and a background of one known colour.
// GoogleTest builds a new fixture for each test, so textures and open blocks do not carry over.
class Blocks : public ::testing::Test {
  protected:
    // Runs after the members are constructed, so anything the device's constructor reported is
    // cleared and the tests see just the errors of their own calls.
    void SetUp() override { ResetErrorReport(); }
    pd3Dsoftware device{0, 640, 480};
    std::vector<uint32_t> screen = std::vector<uint32_t>(640 * 480, 0);
    std::vector<uint32_t> back = std::vector<uint32_t>(640 * 480, 0x00445566);
};

TEST_F(Blocks, TooBigBlockIsRefused) {
    // 642 is even, so the refusal comes from exceeding the device's width of 640 and not from the
    // odd-size rule.
    std::vector<uint32_t> big(642 * 480);
    device.StartRender(big.data(), big.data(), 642, 480);
    EXPECT_EQ(GetLastErrorCode(), 10);
    EXPECT_NE(ErrorLog().find("screen width/height too big in pd3Dsoftware::StartRender"), std::string::npos);
    EXPECT_EQ(device.IsRendering(), 0);
}

// StartRender copies the source picture to the screen, which is why a pixel of back shows up
// before anything is drawn. A second start is reported but leaves the open block alone, so a
// single EndRender closes it and the next one is an error.
TEST_F(Blocks, SecondStartKeepsFirstBlockOpen) {
    device.StartRender(screen.data(), back.data(), 640, 480);
    EXPECT_EQ(screen[1234], 0x00445566u);
    device.StartRender(screen.data(), screen.data(), 640, 480);
    EXPECT_NE(ErrorLog().find("illegal call to pd3Dsoftware::StartRender, rendering already started!"),
              std::string::npos);
    EXPECT_EQ(device.IsRendering(), 1);
    device.EndRender();
    EXPECT_EQ(device.IsRendering(), 0);
    device.EndRender();
    EXPECT_NE(
        ErrorLog().find("8: operation not supported | illegal call to pd3Dsoftware::EndRender, no rendering "
                        "started!\r\n"),
        std::string::npos);
}

// A null buffer is reported and the block stays closed, so no EndRender is needed after a failed
// start.
TEST_F(Blocks, NullScreenAndSourceAreReported) {
    device.StartRender(screen.data(), nullptr, 640, 480);
    EXPECT_NE(ErrorLog().find("12: null pointer | source was null in StartRender"), std::string::npos);
    device.StartRenderNoBack(nullptr, 640, 480);
    EXPECT_NE(ErrorLog().find("screen was null in StartRenderNoBack"), std::string::npos);
    EXPECT_EQ(device.IsRendering(), 0);
}

// A block may be smaller than the device, and its rows are then packed at the block's own width.
// The fill covers the first 320 * 240 = 76800 pixels, and index 76800 must stay untouched.
TEST_F(Blocks, ColorBackFillsTheBlock) {
    device.StartRenderColorBack(screen.data(), 0x00102030, 320, 240);
    device.EndRender();
    for (int i = 0; i < 320 * 240; ++i) ASSERT_EQ(screen[i], 0x00102030u) << i;
    EXPECT_EQ(screen[320 * 240], 0u);
    EXPECT_EQ(GetLastErrorCode(), 0);
}

// A square facing the camera, centred on the screen, at depth z.
void DrawSquare(pd3D& device, float z, int texture, int flags = 0) {
    // The half size grows with z to cancel the projection, whose scale is 320 on a 640-wide
    // screen. At z = 100, h is 31.25 and 31.25 * 320 / 100 = 100, so the square spans about 200 x
    // 200 pixels at any depth. Tests can thus change depth without changing the area covered.
    float h = 100.0f * z / 320.0f;
    pdVector a[3] = {{-h, -h, z}, {-h, h, z}, {h, h, z}};
    // Both triangles wind the same way, the way that is drawn with flags 0. Reversing one would
    // lose half of the square.
    pdVector b[3] = {{-h, -h, z}, {h, h, z}, {h, -h, z}};
    pdUV uva[3] = {{0, 0}, {0, 1}, {1, 1}};
    pdUV uvb[3] = {{0, 0}, {1, 1}, {1, 0}};
    device.TexturedTri(a, uva, uva, texture, 0, flags);
    device.TexturedTri(b, uvb, uvb, texture, 0, flags);
}

TEST_F(Blocks, ContinueRenderKeepsDepth) {
    std::vector<uint32_t> red = Solid(4, 4, 0xFF0000), green = Solid(4, 4, 0x00FF00);
    int hr = device.DirectNewTexture("red", red.data(), 4, 4);
    int hg = device.DirectNewTexture("green", green.data(), 4, 4);
    device.StartRenderColorBack(screen.data(), 0, 640, 480);
    DrawSquare(device, 100.0f, hr);
    device.EndRender();
    EXPECT_EQ(screen[240 * 640 + 320], 0xFF0000u);
    // Passing the screen as its own source keeps the red picture. The green square at depth 200
    // lies behind the red one at 100, so the centre pixel stays red only if the depth values
    // survived EndRender.
    device.ContinueRender(screen.data(), screen.data(), 640, 480);
    DrawSquare(device, 200.0f, hg);
    device.EndRender();
    EXPECT_EQ(screen[240 * 640 + 320], 0xFF0000u);
    // A fresh block clears the depth, so the far square now shows.
    device.StartRender(screen.data(), screen.data(), 640, 480);
    DrawSquare(device, 200.0f, hg);
    device.EndRender();
    EXPECT_EQ(screen[240 * 640 + 320], 0x00FF00u);
    EXPECT_EQ(GetLastErrorCode(), 0);
}

// No block is opened here, so both draw calls must be refused and logged, each under its own name.
TEST_F(Blocks, DrawingOutsideABlockIsRefused) {
    DrawSquare(device, 100.0f, 0);
    device.Sprite3D({0, 0, 100}, 1, 1, 0, kSpriteAdditive);
    EXPECT_NE(
        ErrorLog().find("illegal call to pd3Dsoftware::TexturedTri outside StartRender-EndRender block"),
        std::string::npos);
    EXPECT_NE(ErrorLog().find("illegal call to pd3Dsoftware::Sprite3D outside StartRender-EndRender block"),
              std::string::npos);
}

// Both squares cover the same screen area, so only depth can explain the difference: at 5001
// nothing is drawn, at 4999 something is. The cutoff lies between the two.
TEST_F(Blocks, FarTrianglesAreDropped) {
    std::vector<uint32_t> white = Solid(4, 4, 0xFFFFFF);
    int h = device.DirectNewTexture("white", white.data(), 4, 4);
    device.StartRenderColorBack(screen.data(), 0, 640, 480);
    DrawSquare(device, 5001.0f, h);
    device.EndRender();
    EXPECT_EQ(std::count(screen.begin(), screen.end(), 0u), 640 * 480);
    device.StartRenderColorBack(screen.data(), 0, 640, 480);
    DrawSquare(device, 4999.0f, h);
    device.EndRender();
    EXPECT_LT(std::count(screen.begin(), screen.end(), 0u), 640 * 480);
}

TEST_F(Blocks, BadTextureNumbersUseTheFallback) {
    std::vector<uint32_t> fallback;
    // Number 0 must come first because its picture is the reference for the others. This device
    // holds only slot 0, so -1 lies below the valid range and 7 beyond it, and both must give
    // exactly the same screen.
    for (int texture : {0, -1, 7}) {
        device.StartRenderColorBack(screen.data(), 0x123456, 640, 480);
        DrawSquare(device, 100.0f, texture);
        device.EndRender();
        if (texture == 0) {
            fallback = screen;
            EXPECT_LT(std::count(screen.begin(), screen.end(), 0x123456u), 640 * 480);
        } else {
            EXPECT_EQ(screen, fallback) << texture;
        }
    }
}

// A winding, the face flags and whether the triangle should leave any pixels.
struct FaceCase {
    bool clockwise;
    int flags;
    bool drawn;
};

class Faces : public ::testing::TestWithParam<FaceCase> {};

TEST_P(Faces, FlagsChooseTheDrawnSide) {
    const FaceCase& c = GetParam();
    ResetErrorReport();
    pd3Dsoftware device(0, 640, 480);
    std::vector<uint32_t> screen(640 * 480, 0);
    std::vector<uint32_t> white = Solid(4, 4, 0xFFFFFF);
    int h = device.DirectNewTexture("white", white.data(), 4, 4);
    pdVector tri[3] = {AtScreen(0, 0, 100), AtScreen(0, 50, 100), AtScreen(50, 50, 100)};
    // Swapping two vertices reverses the winding but keeps the same area, so a change in the
    // result comes from the face test alone.
    if (c.clockwise) std::swap(tri[1], tri[2]);
    // All-zero coordinates are enough because the texture is one solid colour, but the array must
    // be there: a filled triangle without coordinates draws nothing.
    pdUV uv[3] = {};
    device.StartRenderColorBack(screen.data(), 0, 640, 480);
    device.TexturedTri(tri, uv, uv, h, 0, c.flags);
    device.EndRender();
    EXPECT_EQ(std::count(screen.begin(), screen.end(), 0u) < 640 * 480, c.drawn);
}

// Outlines take no texture coordinates (the renderer passes none); filled triangles
// without them draw nothing.
TEST(Device, OutlineNeedsNoTextureCoordinates) {
    ResetErrorReport();
    pd3Dsoftware device(0, 640, 480);
    std::vector<uint32_t> screen(640 * 480, 0);
    std::vector<uint32_t> white = Solid(4, 4, 0xFFFFFF);
    int h = device.DirectNewTexture("white", white.data(), 4, 4);
    pdVector tri[3] = {AtScreen(0, 0, 100), AtScreen(0, 50, 100), AtScreen(50, 50, 100)};
    device.StartRenderColorBack(screen.data(), 0, 640, 480);
    device.TexturedTri(tri, nullptr, nullptr, h, 0, 0);
    EXPECT_EQ(std::count(screen.begin(), screen.end(), 0u), 640 * 480);
    // Only the flag differs from the call above, which left the screen black, so the pixels
    // counted below belong to the outline.
    device.TexturedTri(tri, nullptr, nullptr, h, 0, 0x10);
    device.EndRender();
    EXPECT_LT(std::count(screen.begin(), screen.end(), 0u), 640 * 480);
}

// Each flag setting is tried with both windings: no flag draws the unswapped one, kTriBackFace the
// swapped one, and kTriBothFaces either.
INSTANTIATE_TEST_SUITE_P(Flags, Faces,
                         ::testing::Values(FaceCase{false, 0, true}, FaceCase{true, 0, false},
                                           FaceCase{false, kTriBackFace, false},
                                           FaceCase{true, kTriBackFace, true},
                                           FaceCase{false, kTriBothFaces, true},
                                           FaceCase{true, kTriBothFaces, true}));

// The nearest and farthest depth of a triangle with its flags, the polygon type they should
// select, and whether a second texture is used.
struct TypeCase {
    float zmin, zmax;
    int flags;
    int type;
    bool two;
};

class TypeChoice : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TypeChoice, FlagsAndFlatness) {
    const TypeCase& c = GetParam();
    // Starting from the opposite value proves that the function writes the result in every case,
    // including when it is false.
    bool two = !c.two;
    EXPECT_EQ(pd3DChoosePolyType(c.zmin, c.zmax, c.flags, &two), c.type);
    EXPECT_EQ(two, c.two);
}

// With the near depth at 100, a far depth of 109 is flat enough for affine mapping and 111 needs
// perspective. When flags conflict, half transparency wins over additive, and adding the second
// texture wins over subtracting it. A near depth of 0 or below gives perspective even when the
// depths are close or equal.
INSTANTIATE_TEST_SUITE_P(
    Types, TypeChoice,
    ::testing::Values(TypeCase{100, 109, 0, kPolyAffine, false}, TypeCase{100, 111, 0, kPolyPersp, false},
                      TypeCase{100, 109, kTriHalfTransparent, kPolyAffineHalf, false},
                      TypeCase{100, 111, kTriHalfTransparent | kTriAdditive, kPolyPerspHalf, false},
                      TypeCase{100, 109, kTriAdditive, kPolyAffineAdditive, false},
                      TypeCase{100, 111, kTriAdditive, kPolyPerspAdditive, false},
                      TypeCase{100, 109, kTriAddTexture2, kPolyAffineAdd2, true},
                      TypeCase{100, 111, kTriAddTexture2 | kTriSubTexture2, kPolyPerspAdd2, true},
                      TypeCase{100, 109, kTriSubTexture2, kPolyAffineSub2, true},
                      TypeCase{100, 111, kTriSubTexture2, kPolyPerspSub2, true},
                      TypeCase{-1, 0.05f, 0, kPolyPersp, false}, TypeCase{0, 0, 0, kPolyPersp, false}));

TEST_F(Blocks, SpriteModeSizeAndWorldScale) {
    std::vector<uint32_t> white = Solid(8, 8, 0xFFFFFF);
    int h = device.DirectNewTexture("white", white.data(), 8, 8);
    // Draws one sprite on black and returns how many pixels changed. The world matrix is set again
    // on each call because it stays in the device.
    auto covered = [&](float size, int mode, float scale) {
        pdMatrix m;
        device.CreateScaleMatrix(m, scale);
        device.SetWorldMatrix(m);
        device.StartRenderColorBack(screen.data(), 0, 640, 480);
        // Dividing by scale puts the sprite at depth 320 once the world matrix is applied, where
        // one unit is one pixel. With scale 2, z = 160 becomes 320 and size 16 becomes 32, so the
        // count shows that the world scale also enlarges the sprite.
        device.Sprite3D({0, 0, 320.0f / scale}, size, size, h, mode);
        device.EndRender();
        return 640 * 480 - static_cast<int>(std::count(screen.begin(), screen.end(), 0u));
    };
    EXPECT_EQ(covered(16, kSpriteAdditive, 1), 16 * 16);
    EXPECT_EQ(covered(16, kSpriteAdditive, 2), 32 * 32);
    // Without a mode flag the sprite draws nothing, and a size of 0 covers no pixels.
    EXPECT_EQ(covered(16, 0, 1), 0);
    EXPECT_EQ(covered(0, kSpriteAdditive, 1), 0);
}

TEST(Matrices, AxisRotationAndBadAxis) {
    ResetErrorReport();
    pd3Dsoftware device(0, 640, 480);
    pdMatrix m, identity;
    device.CreateIdentityMatrix(identity);
    // Axis 3 is not accepted. The error is reported and the output still becomes an exact
    // identity, so a caller that ignores the error gets no rotation.
    device.CreateAxisRotMatrix(m, 1.0f, 3);
    EXPECT_EQ(GetLastErrorCode(), 10);
    EXPECT_NE(ErrorLog().find("illegal axis constant in pd3D::CreateAxisRotMatrix"), std::string::npos);
    EXPECT_EQ(std::memcmp(m.m, identity.m, sizeof m.m), 0);
    // Yaw by 90 degrees turns the forward axis onto x.
    device.SetCamera({0, 0, 0}, static_cast<float>(std::numbers::pi / 2), 0, 0);
    pdVector out;
    device.Transform(out, {0, 0, 1});
    EXPECT_NEAR(out.x, 1.0f, 1e-6);
    EXPECT_NEAR(out.z, 0.0f, 1e-6);
    // The camera position goes to the origin.
    device.SetCamera({3, 4, 5}, 0.3f, 0.2f, 0.1f);
    device.Transform(out, {3, 4, 5});
    EXPECT_NEAR(out.x, 0.0f, 1e-5);
    EXPECT_NEAR(out.y, 0.0f, 1e-5);
    EXPECT_NEAR(out.z, 0.0f, 1e-5);
}

// Looking along +z from the origin with y up is the neutral view, so the camera matrix must be the
// identity. The transforms that follow rely on this, since Transform then shows the world matrix
// alone.
TEST(Matrices, LookAtIdentityAndProductOrder) {
    ResetErrorReport();
    pd3Dsoftware device(0, 640, 480);
    device.SetCameraLookAt({0, 0, 0}, {0, 0, 10}, {0, 1, 0});
    pdMatrix cam, identity;
    device.GetCamMatrix(cam);
    device.CreateIdentityMatrix(identity);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(cam.m[i], identity.m[i]) << i;

    pdMatrix t, s, out;
    device.CreateTransMatrix(t, {1, 0, 0});
    device.CreateScaleMatrix(s, 2);
    device.MultiplyMatrix(out, t, s);  // s x t: scale first
    device.SetWorldMatrix(out);
    pdVector p;
    device.Transform(p, {1, 0, 0});
    // Scaling first gives 1 * 2 + 1 = 3. The other order would give (1 + 1) * 2 = 4, so this value
    // pins down the argument order of MultiplyMatrix.
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    // Normals ignore the translation and come out at unit length.
    device.TransformNormal(p, {1, 0, 0});
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);

    pdMatrix r;
    // Half a turn about the line through (1, 0, 0) parallel to z. The point at x = 2 lies 1 to the
    // right of the line and ends 1 to the left, at x = 0, while z = 7 is unchanged. A turn about
    // the origin would give x = -2.
    device.CreateLineRotMatrix(r, static_cast<float>(std::numbers::pi), {1, 0, 0}, {0, 0, 1});
    device.SetWorldMatrix(r);
    device.SetCamMatrix(identity);
    device.Transform(p, {2, 0, 7});
    EXPECT_NEAR(p.x, 0.0f, 1e-5);
    EXPECT_NEAR(p.y, 0.0f, 1e-5);
    EXPECT_NEAR(p.z, 7.0f, 1e-5);
}

}  // namespace
