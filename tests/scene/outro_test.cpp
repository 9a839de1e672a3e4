/*
 * Tests the outro screen, first its helper functions on small buffers and then RunOutro as a whole
 * on a generated scene. The fixture sets up display buffers and plain outro settings; UseScene
 * must then supply a device, texture manager and imported scene before the outro runs. A
 * FrameDriver counts the frames and acts at chosen ones, for instance by pressing a key, so the
 * expected lengths are given in ticks.
 */
#include "screens/outro.h"

#include <gtest/gtest.h>

#include <new>

#include "core/app_state.h"
#include "core/config.h"
#include "core/input.h"
#include "data_fixtures.h"
#include "engine3d/pd3d.h"
#include "scene/renderer.h"
#include "scene/scene3ds.h"
#include "scene/scene_startup.h"
#include "scene/tds_writer.h"
#include "scene_fixtures.h"
#include "test_support.h"

using namespace tds;

namespace {

// A scene of the given length (KFSEG 0..frames-1) with one mesh in front of its camera.
std::vector<uint8_t> OutroScene(int frames) {
    MeshDesc m;
    m.name = "screen";
    // The square lies in the plane y = 0, and the camera stands at y = -200 with its target at the
    // origin, so it looks straight at the middle.
    m.points = {{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}};
    m.faces = {{0, 1, 2, 7}, {0, 2, 3, 7}};  // facing the camera, in the file's own sense
    NodeDesc cam;
    cam.id = CAMERA_NODE_TAG;
    cam.name = "cam";
    cam.tracks.push_back(Track(POS_TRACK_TAG, {VecKey(0, {0, -200, 0})}));
    cam.tracks.push_back(Track(FOV_TRACK_TAG, {VecKey(0, {60})}));
    NodeDesc target;
    target.id = TARGET_NODE_TAG;
    // The target node carries the camera's name, which is how the two are paired.
    target.name = "cam";
    target.tracks.push_back(Track(POS_TRACK_TAG, {VecKey(0, {0, 0, 0})}));
    std::vector<Chunk> kf = {KfSeg(0, frames - 1), Node(cam), Node(target)};
    return File({Mesh(m), Camera("cam", {}, {}, 0, 35)}, &kf);
}

class OutroTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override {
        vtest::HeadlessTest::SetUp();
        // Saved before the display is opened: TearDown runs even if that ASSERT fails, and it
        // copies saved_ back.
        saved_ = g_settings;
        ASSERT_TRUE(vtest::OpenTestDisplay());
        for (FrameBuffer* b : {&g_app.screenBuf, &g_app.pageBuf, &g_app.workBuf, &g_app.messageBuf}) {
            // Grey, so that a black border pixel found later must have been drawn by the outro.
            b->assign(640 * 480, 0x00808080);
        }
        g_app.snapshotTexels.assign(512 * 256, 0);
        g_app.soundRunning = 0;
        g_settings.outroScroller[0] = 0;
        g_settings.outroLowq = 0;
        g_settings.outroBlur = 0;
        g_settings.outroBorder = 60;
        g_settings.outroSpeed = 100;
        g_settings.outroBack = 0;
    }
    void TearDown() override {
        FreeSceneObjects();
        // The casts restrict the assignment to the ConfigValues part of g_settings, the part that
        // saved_ holds.
        static_cast<ConfigValues&>(g_settings) = static_cast<const ConfigValues&>(saved_);
        vtest::HeadlessTest::TearDown();
    }
    void UseScene(int frames) {
        g_app.device.reset(new pd3Dsoftware(0, 640, 480));
        g_app.textureManager.reset(g_app.device->CreateTextureManager());
        g_scene.scene.reset(new p3DS);
        g_scene.sceneRenderer.reset(new rend3ds);
        auto bytes = OutroScene(frames);
        ASSERT_TRUE(load3ds(*g_scene.scene, bytes.data(), bytes.size(), "outro.3ds"));
        ASSERT_TRUE(import3ds(*g_scene.sceneRenderer, g_app.device.get(), g_app.textureManager.get(),
                              *g_scene.scene));
    }
    // Ticks (one per frame) that the outro ran.
    int Run() {
        vtest::FrameDriver driver(20, 5000);
        RunOutro();
        return driver.Frames();
    }
    ConfigValues saved_;
};

}  // namespace

TEST(OutroParts, BorderIsLimited) {
    // (480 - 20) / 2 = 230, so a border of 300 is cut to that.
    EXPECT_EQ(OutroBorder(300, 480), 230);  // a band of 20 rows
    EXPECT_EQ(OutroBorder(60, 480), 60);
    EXPECT_EQ(OutroBorder(-5, 480), 0);
}

TEST(OutroParts, CreditLines) {
    ScopedWorkDir dir;
    std::string longLine(300, 'x');
    WriteFile("credits.txt", ToBytes("first\r\nsecond\n" + longLine + "\n"));
    std::vector<TextLine> lines;
    ASSERT_EQ(ReadTextLines("credits.txt", &lines), 4);
    EXPECT_STREQ(lines[0].data(), "first");
    EXPECT_STREQ(lines[1].data(), "second");
    // A line keeps at most 255 characters; the other 45 of the 300 are dropped and do not start a
    // new line.
    EXPECT_EQ(std::string(lines[2].data()), longLine.substr(0, 255));
    EXPECT_STREQ(lines[3].data(), "");  // the final line feed gives an empty last line
    EXPECT_EQ(ReadTextLines("", &lines), 0);
    EXPECT_EQ(ReadTextLines("absent.txt", &lines), 0);
}

TEST(OutroParts, CreditsInUtf8WithItsMarkShowTheirLettersAndUtf16NoLines) {
    ScopedWorkDir dir;
    // The three mark bytes are dropped. C3 A9 is U+00E9 and becomes the single byte E9, while C5
    // 91 is U+0151, which does not fit in one byte and becomes a question mark.
    WriteFile("credits.txt", ToBytes("\xEF\xBB\xBFMusic: Caf\xC3\xA9\r\nCode: \xC5\x91"));
    std::vector<TextLine> lines;
    ASSERT_EQ(ReadTextLines("credits.txt", &lines), 2);
    EXPECT_STREQ(lines[0].data(), "Music: Caf\xE9");
    EXPECT_STREQ(lines[1].data(), "Code: ?");
    // The length is given because the text contains zero bytes. The two lines of the previous call
    // must be gone afterwards.
    WriteFile("utf16.txt", ToBytes(std::string("\xFF\xFEM\0u\0", 6)));
    EXPECT_EQ(ReadTextLines("utf16.txt", &lines), 0);
    EXPECT_TRUE(lines.empty());
}

TEST(OutroParts, ScreenTextureIsStoredBottomRowFirst) {
    std::vector<uint32_t> picture(640 * 480);
    for (int y = 0; y < 480; ++y) {
        // Each pixel holds its own position; x stays below 4096, so it cannot run into y's bits.
        for (int x = 0; x < 640; ++x) picture[size_t(y) * 640 + size_t(x)] = uint32_t(y << 12 | x);
    }
    std::vector<uint32_t> texels(512 * 256);
    MakeScreenTexture(texels.data(), picture.data());
    EXPECT_EQ(texels[255 * 512], picture[0]);
    EXPECT_EQ(texels[511], picture[size_t(int(255 * 1.875)) * 640 + size_t(int(511 * 1.25))]);
    // The steps are 640 / 512 = 1.25 and 480 / 256 = 1.875. Texel column 7, 100 rows from the top,
    // reads column int(8.75) = 8 and row int(187.5) = 187.
    EXPECT_EQ(texels[size_t(255 - 100) * 512 + 7], picture[187 * 640 + 8]);
}

TEST(OutroParts, NoiseOperations) {
    std::vector<uint32_t> band = {0x112233, 0xABCDEF};
    GreyFromBlue(band.data(), 2, 1);
    EXPECT_EQ(band[0], 0x333333u);
    EXPECT_EQ(band[1], 0xEFEFEFu);

    // Every posterize level keeps the top bits and fills the rest with ones.
    SeedOutroRandom(7);
    for (int round = 0; round < 50; ++round) {
        // Black has no top bits to keep, so the result shows the fill alone. Blue may have one
        // more one bit than red and green: 0x07 can go with 0x0F.
        std::vector<uint32_t> p = {0x000000};
        Posterize(p.data(), 1, 1);
        uint32_t r = p[0] >> 16 & 0xFF, g = p[0] >> 8 & 0xFF, b = p[0] & 0xFF;
        EXPECT_EQ(r, g);
        EXPECT_TRUE(r == 0x07 || r == 0x0F || r == 0x1F || r == 0x3F || r == 0x7F) << r;
        EXPECT_TRUE(b == r || b == ((r << 1) | 1)) << b;
    }
    for (int round = 0; round < 200; ++round) {
        int r = Rand32();
        EXPECT_GE(r, 0);
        EXPECT_LE(OutroRand(), 32767);
    }

    // Runs, strips and shifts stay inside bands of any size, the smallest included.
    for (int h : {1, 2, 20, 21, 22, 120}) {
        // No values are checked in this loop: a write outside the band would show as a crash or in
        // a memory checker.
        std::vector<uint32_t> p(size_t(640) * size_t(h), 0x00404040);
        for (int i = 0; i < 300; ++i) {
            DarkenRandomRun(p.data(), 640, h, 60, 10000);
            SmearStrip(p.data(), 640, h, 20);
            ShiftRun(p.data(), 640, h, 40, 70000);
            DarkenRandomLevel(p.data(), 640, h, 30);
        }
    }
    std::vector<uint32_t> bright(640 * 100, 0x00FFFFFF);
    DarkenRandomLevel(bright.data(), 640, 100, 0);
    EXPECT_EQ(bright[0], 0x00FFFFFFu);
}

TEST_F(OutroTest, SpeedChangesTheSceneTimeNotTheFadeLead) {
    UseScene(300);
    int normal = Run();
    // Double speed plays the 300 frames in 250 ticks instead of 500, but the fade keeps its 213
    // tick lead, so the run takes 165 ticks and not half of 415.
    g_settings.outroSpeed = 200;
    UseScene(300);
    int fast = Run();
    // Scene end at 500 or 250 ticks; the fade starts 128 / 30 s of scene time (213 ticks)
    // before it and lasts 128 ticks.
    EXPECT_NEAR(normal, 500 - 213 + 128, 3);
    EXPECT_NEAR(fast, 250 - 213 + 128, 3);
    // The outro ended by itself, not because the window was closed.
    EXPECT_FALSE(g_app.windowClosed);
}

TEST_F(OutroTest, FirstKeyStartsTheFadeSecondEndsIt) {
    UseScene(3000);
    vtest::FrameDriver driver(20, 5000);
    driver.At(10, [] { g_input.lastKey = 32; });
    // Tick 30 falls inside the 128 ticks of the fade begun at tick 10. The scene lasts 5000 ticks,
    // so its own end plays no part.
    driver.At(30, [] { g_input.lastKey = 32; });
    RunOutro();
    EXPECT_EQ(driver.Frames(), 30);
}

TEST_F(OutroTest, KeyThenFadeRunsOut) {
    UseScene(3000);
    vtest::FrameDriver driver(20, 5000);
    driver.At(10, [] { g_input.lastKey = 32; });
    RunOutro();
    EXPECT_NEAR(driver.Frames(), 10 + 128, 2);
}

TEST_F(OutroTest, DrawsTheSceneInTheBandAndBlacksTheBorders) {
    UseScene(3000);
    g_settings.outroBorder = 300;
    g_settings.outroBack = 0x0000FF;
    vtest::FrameDriver driver(20, 5000);
    // Closing the window ends the loop with the drawn picture still in screenBuf.
    driver.At(3, [] { g_app.windowClosed = 1; });
    RunOutro();
    const FrameBuffer& s = g_app.screenBuf;
    EXPECT_EQ(s[0], 0u);
    // The border of 300 is limited to 230, so row 229 is the last black row above the band and row
    // 250 the first below it.
    EXPECT_EQ(s[229 * 640 + 5], 0u);
    EXPECT_EQ(s[250 * 640 + 5], 0u);
    EXPECT_EQ(s[479 * 640 + 639], 0u);
    // Band rows 230..249: background colour at its edge, the mesh in its middle.
    EXPECT_EQ(s[235 * 640 + 2], 0x0000FFu);
    int drawn = 0;
    for (int y = 230; y < 250; ++y) {
        for (int x = 0; x < 640; ++x) drawn += s[size_t(y) * 640 + size_t(x)] != 0x0000FFu;
    }
    EXPECT_GT(drawn, 0);
}

TEST_F(OutroTest, SceneOfNoLengthShowsNothing) {
    UseScene(3000);
    // Cleared after loading, so the outro itself has to cope with a length of zero and return
    // before its first frame.
    g_scene.scene->frameCount = 0;
    EXPECT_EQ(Run(), 0);
}

TEST_F(OutroTest, LowQualityNoiseAndTrailRun) {
    // 60 frames last 100 ticks, less than the fade's lead of 213, so this also covers a scene too
    // short for the full lead.
    UseScene(60);
    g_settings.outroLowq = 1;
    g_settings.outroBlur = 1;
    SeedOutroRandom(99);
    int frames = Run();
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 200);
}
