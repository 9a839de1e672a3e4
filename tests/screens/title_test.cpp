/*
 * Tests RunTitle, which fades the title picture in, lets it stand and cross-fades into the menu
 * held in g_app.screenBuf. RunTitle blocks, so FrameDriver callbacks send the input and read the
 * shown frame. Timing is checked by counting frames, one per tick at 50 ticks a second: the fade
 * of half a second set in SetUp takes 25 ticks, the pause of one second 50.
 */
#include "screens/title.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/app_state.h"
#include "core/config.h"
#include "core/input.h"
#include "screen_fixture.h"
#include "screens/menu.h"

using namespace screens_test;

namespace {

// Differs from the greys of the fixture's pictures, so a title pixel cannot be taken for a menu
// one.
constexpr uint32_t kTitleColor = 0x3060C0;

class TitleTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        AddLine("topic", "a", "Alpha");
        // screenBuf must hold the menu before RunTitle, which fades into it.
        PrepareMenu(g_app.screenBuf.data());
        WriteFile(dir_ / "title.bmp", MakeBMP(640, 480, std::vector<uint32_t>(640 * 480, kTitleColor)));
        snprintf(g_settings.titleFile, sizeof g_settings.titleFile, "title.bmp");
        g_settings.titlePause = 1;
        g_settings.xfadeTime = 0.5f;
    }
    uint32_t ShownPixel() {
        std::vector<uint32_t> frame;
        int w = 0, h = 0;
        // No 24-bit colour has this value, so a missing frame fails the comparisons.
        if (!vtest::ReadShownFrame(frame, w, h)) return 0xFFFFFFFF;
        return frame[10 * w + 10];
    }
};

TEST_F(TitleTest, FadeLevelReaches256After25TicksAtHalfASecond) {
    EXPECT_EQ(0, FadeLevel(0, 0.5f));
    // 24 * 256 / 25 is 245.76, cut to 245; the level is held between 0 and 256.
    EXPECT_EQ(245, FadeLevel(24, 0.5f));
    EXPECT_EQ(256, FadeLevel(25, 0.5f));
    EXPECT_EQ(256, FadeLevel(50, 1.0f));
    EXPECT_EQ(256, FadeLevel(0, 0.0f));    // no length: done at once
    EXPECT_EQ(256, FadeLevel(1, 1e-30f));  // far past any int: done
    EXPECT_EQ(0, FadeLevel(-50, 0.5f));
}

TEST_F(TitleTest, TheLongestPauseOfTheConfigurationWaitsWithoutOverflowing) {
    AddLine("!titlepic", "file", "title.bmp");
    // At 50 ticks a second this pause exceeds an int many times over.
    AddLine("!titlepic", "pause", "2147483647");
    ApplyConfig();
    vtest::FrameDriver driver;
    uint32_t standing = 0;
    driver.At(200, [&] {
        standing = ShownPixel();
        vtest::PressKey(65);
    });
    RunTitle();
    // Still standing after four seconds: the wait did not wrap to nothing.
    EXPECT_EQ(kTitleColor, standing);
    // The key ends the wait at 200 and 26 frames of cross-fade follow.
    EXPECT_EQ(226, driver.Frames());
}

TEST_F(TitleTest, FadesInStandsAndCrossFadesIntoTheMenu) {
    vtest::FrameDriver driver;
    uint32_t during = 0, standing = 0;
    driver.At(13, [&] { during = ShownPixel(); });
    driver.At(40, [&] { standing = ShownPixel(); });
    RunTitle();
    // 26 frames of fade-in, the rest of the 50-tick pause, then 26 frames of cross-fade.
    EXPECT_EQ(76, driver.Frames());
    EXPECT_GT(during & 0xFF, 0u);
    EXPECT_LT(during & 0xFF, kTitleColor & 0xFF);
    EXPECT_EQ(kTitleColor, standing);
    // The last frame shown is the menu at level 245 (the menu then draws its own first
    // frame): each menu channel lowered by 10, the title gone.
    const uint32_t menu = g_app.screenBuf[10 * 640 + 10];
    EXPECT_EQ(menu - 0x0A0A0A, ShownPixel());
}

TEST_F(TitleTest, AKeyDuringTheFadeShowsThePictureAndThePauseStillCountsFromTheStart) {
    vtest::FrameDriver driver;
    uint32_t after = 0;
    driver.At(3, [] { vtest::PressKey(65); });
    driver.At(5, [&] { after = ShownPixel(); });
    RunTitle();
    EXPECT_EQ(kTitleColor, after);
    // The key cuts only the fade-in short; the pause still ends at tick 50, so the total stays 50
    // + 26.
    EXPECT_EQ(76, driver.Frames());
    EXPECT_EQ(0u, g_input.lastKey);
}

TEST_F(TitleTest, AKeyWhileStandingEndsTheWaitAndOneDuringTheLastFadeEndsTheTitle) {
    vtest::FrameDriver driver;
    // The click counts like a key and starts the cross-fade at frame 30; the key at 35 then cuts
    // that short, well before its 26 frames are over.
    driver.At(30, [] { vtest::ClickLeft(5, 5); });
    driver.At(35, [] { vtest::PressKey(65); });
    RunTitle();
    EXPECT_EQ(35, driver.Frames());
    EXPECT_EQ(-1, g_input.clickX);
}

// Either condition alone must skip the title before a single frame.
TEST_F(TitleTest, NoTitleWithoutPictureOrPause) {
    g_settings.titlePause = 0;
    vtest::FrameDriver driver;
    RunTitle();
    EXPECT_EQ(0, driver.Frames());
    g_settings.titlePause = 1;
    snprintf(g_settings.titleFile, sizeof g_settings.titleFile, "missing.jpg");
    RunTitle();
    EXPECT_EQ(0, driver.Frames());
}

TEST_F(TitleTest, WrongSizeIsFatal) {
    // A missing picture just skips the title, but one of the wrong size is an error.
    WriteFile(dir_ / "small.bmp", MakeBMP(320, 240, std::vector<uint32_t>(320 * 240, 1)));
    snprintf(g_settings.titleFile, sizeof g_settings.titleFile, "small.bmp");
    ::testing::internal::CaptureStderr();
    RunTitle();
    EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStderr().find(
                                     "Illegal width/height in titlepic!\n'small.bmp' is 320 x 240; the title "
                                     "picture must be 640 x 480."));
}

TEST_F(TitleTest, ClosingTheWindowReturnsAtOnce) {
    vtest::FrameDriver driver;
    driver.At(4, [] { vtest::CloseWindow(); });
    RunTitle();
    EXPECT_EQ(1, g_app.windowClosed);
    EXPECT_EQ(4, driver.Frames());
}

}  // namespace
