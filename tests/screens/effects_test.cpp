/*
 * Tests the clock, the message overlay and the floaters by drawing into plain pixel arrays and
 * reading pixels or global state back. ShowMessage fills g_app.messageBuf and stamps
 * g_message.messageStart; MessageActive and DrawMessage then go by the message's age in ticks, one
 * per 20 units of vtest::AdvanceClock. Floaters instead get their time through StepFloaters, once
 * InitFloaters has loaded the sprites. All three modules keep global state, which must not leak
 * into the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/app_state.h"
#include "core/input.h"
#include "display/pixels.h"
#include "screen_fixture.h"
#include "screens/clock.h"
#include "screens/floaters.h"
#include "screens/message.h"

using namespace screens_test;

namespace {

// Single-digit hours and minutes, so the clock has to pad both: 9 and 5 must show as 0, 9, 0, 5.
void NineOhFive(int* hours, int* minutes) {
    *hours = 9;
    *minutes = 5;
}

class EffectsTest : public ScreenTest {
  protected:
    // The clock's time source and font are global and would otherwise outlive the test.
    void TearDown() override {
        SetClockTimeSource(nullptr);
        FreeClockFont();
        ScreenTest::TearDown();
    }
    // Four sprites of 8 x 8 with a magenta frame, a black centre and white between.
    void WriteSprites() {
        std::vector<uint32_t> sprite(64, 0xFFFFFF);
        for (int i = 0; i < 8; i++) sprite[i] = sprite[56 + i] = sprite[i * 8] = sprite[i * 8 + 7] = 0xFF00FF;
        sprite[3 * 8 + 3] = 0;
        for (const char* name : {"bubbletier1.bmp", "bubbletier2.bmp", "bobble1.bmp", "bobble2.bmp"}) {
            WriteFile(dir_ / name, MakeBMP(8, 8, sprite));
        }
    }
};

TEST_F(EffectsTest, ClockShowsHoursAndMinutesWithItsSpacing) {
    // Digit d is a 3 x 5 block of blue level 10 * (d + 1).
    std::vector<uint32_t> strip(30 * 5);
    for (int y = 0; y < 5; y++) {
        // Levels start at 10 so that digit 0 differs from a pixel left undrawn: digitAt turns 10
        // into 0, 60 into 5 and 0 into -1.
        for (int x = 0; x < 30; x++) strip[y * 30 + x] = static_cast<uint32_t>(10 * (x / 3 + 1));
    }
    WriteFile(dir_ / "_clkfont.bmp", MakeBMP(30, 5, strip));
    ASSERT_EQ(1, LoadClockFont());
    EXPECT_EQ(3, g_clockFont.digitWidth);
    EXPECT_EQ(5, g_clockFont.digitHeight);
    SetClockTimeSource(NineOhFive);

    const int w = 64, h = 16;
    std::vector<uint32_t> target(w * h, 0x000100);
    DrawClock(target.data(), w, h, 10, 4);
    auto digitAt = [&](int x) { return static_cast<int>(target[5 * w + x] & 0xFF) / 10 - 1; };
    // Columns x, x + w + 1, x + 2w + 3, x + 3w + 4.
    EXPECT_EQ(0, digitAt(10));
    EXPECT_EQ(9, digitAt(14));
    EXPECT_EQ(0, digitAt(19));
    EXPECT_EQ(5, digitAt(23));
    // Drawn additively: the green of the target stays.
    EXPECT_EQ(0x000100u, target[5 * w + 10] & 0xFFFF00);
    // The gaps are untouched.
    EXPECT_EQ(0x000100u, target[5 * w + 13]);
    EXPECT_EQ(0x000100u, target[5 * w + 17]);
    EXPECT_EQ(0x000100u, target[5 * w + 18]);

    // With a background picture each cell is restored first, so drawing twice does not add up.
    ImageData background;
    background.width = w;
    background.height = 8;
    background.pixels.assign(w * 8, 0x000200);
    DrawClock(target.data(), w, h, 10, 4, &background, 2);
    DrawClock(target.data(), w, h, 10, 4, &background, 2);
    // Digit 5 adds blue 60 once, giving 0x00023C; without the restore the second draw would bring
    // the blue to 120.
    EXPECT_EQ(0x000200u + 10 * 6, target[5 * w + 23]);
}

TEST_F(EffectsTest, ClockFontMissingFails) {
    EXPECT_EQ(0, LoadClockFont());
}

// The level rises over 50 ticks, holds until 100 and falls until 150. Both slopes round the change
// down: 25 * 255 / 50 gives 127, and at 125 the same 127 comes off 255, leaving 128.
TEST_F(EffectsTest, MessageLevelOverItsLife) {
    const struct {
        int t, level;
    } cases[] = {{0, 0},     {25, 127},  {50, 255}, {51, 255}, {100, 255},
                 {101, 250}, {125, 128}, {150, 0},  {151, 0},  {-5, 0}};
    for (const auto& c : cases) EXPECT_EQ(c.level, MessageLevel(c.t)) << c.t;
}

// At age 150 the message still counts as active. At 151 MessageActive clears messageStart but
// returns 1 once more, which gives the caller a last redraw to remove the message.
TEST_F(EffectsTest, MessageActiveEndsOnceAfter150Ticks) {
    ShowMessage(MESSAGE_TEXT, "Now playing:", "Song");
    const int start = g_message.messageStart;
    EXPECT_EQ(GetTicks(), start);
    vtest::AdvanceClock(150 * 20);
    EXPECT_EQ(1, MessageActive());
    EXPECT_EQ(start, g_message.messageStart);
    vtest::AdvanceClock(20);
    EXPECT_EQ(1, MessageActive());
    EXPECT_EQ(0, g_message.messageStart);
    EXPECT_EQ(0, MessageActive());
}

TEST_F(EffectsTest, SecondMessageRestartsWithNewContent) {
    ShowMessage(MESSAGE_TEXT, "First", "");
    vtest::AdvanceClock(100 * 20);
    ShowMessage(MESSAGE_HELP, "", "");
    EXPECT_EQ(MESSAGE_HELP, g_message.messageKind);
    EXPECT_EQ(GetTicks(), g_message.messageStart);
    EXPECT_EQ(0x404040u, g_app.messageBuf[0]);
    // This makes 200 ticks since the first message, past its 150, but only 100 since the second,
    // so the new start must count.
    vtest::AdvanceClock(100 * 20);
    EXPECT_EQ(1, MessageActive());
    EXPECT_NE(0, g_message.messageStart);
}

TEST_F(EffectsTest, TextMessageIsWhiteAndCentred) {
    ShowMessage(MESSAGE_TEXT, "Saved as", "x.htm");
    // If no pixel is set, first stays 640 and last -1, so the ASSERT_LT below fails.
    int first = 640, last = -1;
    for (int y = 200; y < 270; y++) {
        for (int x = 0; x < 640; x++) {
            if (g_app.messageBuf[y * 640 + x] != 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    ASSERT_LT(first, last);
    EXPECT_NEAR(320, (first + last) / 2, 4);
    EXPECT_EQ(0u, g_app.messageBuf[100 * 640 + 320]);
}

TEST_F(EffectsTest, DrawMessageDarkensTheScreenAtFullStrength) {
    ShowMessage(MESSAGE_TEXT, "", "");
    // 75 ticks falls in the hold between 50 and 100, where the level is 255.
    vtest::AdvanceClock(75 * 20);
    std::vector<uint32_t> target(640 * 480, 0x808080);
    DrawMessage(target.data());
    EXPECT_EQ(0x414141u, target[1000]);
    // Skips the fade-out: nothing more is drawn, yet MessageActive still answers 1 once for the
    // redraw that removes the message.
    EndMessage();
    std::vector<uint32_t> again(640 * 480, 0x808080);
    DrawMessage(again.data());
    EXPECT_EQ(0x808080u, again[1000]);
    EXPECT_EQ(1, MessageActive());
    EXPECT_EQ(0, MessageActive());
}

// Offsets are half the difference in size. The small picture fills columns 160 to 479 and rows 120
// to 359, with black around it; the large one loses 80 columns and 60 rows on each side, so its
// pixel 80, 60 lands on 0, 0.
TEST_F(EffectsTest, HelpPictureOfAnotherSizeIsCentredAndClipped) {
    auto small = std::make_unique<ImageData>();
    small->width = 320;
    small->height = 240;
    small->pixels.assign(320 * 240, 0x00AA00);
    g_app.picHelpOverlay = std::move(small);
    ShowMessage(MESSAGE_HELP, "", "");
    EXPECT_EQ(0u, g_app.messageBuf[119 * 640 + 320]);
    EXPECT_EQ(0x00AA00u, g_app.messageBuf[120 * 640 + 160]);
    EXPECT_EQ(0x00AA00u, g_app.messageBuf[359 * 640 + 479]);
    EXPECT_EQ(0u, g_app.messageBuf[360 * 640 + 479]);
    EXPECT_EQ(0u, g_app.messageBuf[200 * 640 + 480]);

    auto large = std::make_unique<ImageData>();
    large->width = 800;
    large->height = 600;
    large->pixels.assign(800 * 600, 0);
    large->pixels[60 * 800 + 80] = 0x123456;
    large->pixels[539 * 800 + 719] = 0x654321;
    g_app.picHelpOverlay = std::move(large);
    ShowMessage(MESSAGE_HELP, "", "");
    EXPECT_EQ(0x123456u, g_app.messageBuf[0]);
    EXPECT_EQ(0x654321u, g_app.messageBuf[479 * 640 + 639]);
}

// Value 0 means transparent to BlitTransparent, so LoadKeyedSprite turns magenta into 0 and black
// into 1, which still gets drawn.
TEST_F(EffectsTest, KeyedSpriteMakesMagentaTransparentAndKeepsBlack) {
    WriteSprites();
    ImagePtr sprite = LoadKeyedSprite("bobble1.bmp");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(0u, sprite->pixels[0]);
    EXPECT_EQ(1u, sprite->pixels[3 * 8 + 3]);
    EXPECT_EQ(0xFFFFFFu, sprite->pixels[1 * 8 + 1]);
    std::vector<uint32_t> target(16 * 16, 0x333333);
    BlitTransparent(target.data(), 16, 16, 4, 4, sprite->pixels.data(), 8, 8);
    EXPECT_EQ(0x333333u, target[4 * 16 + 4]);
    EXPECT_EQ(0x000001u, target[7 * 16 + 7]);
    EXPECT_EQ(nullptr, LoadKeyedSprite("missing.bmp"));
}

// The count is 4 plus one per full two seconds since the first step after InitFloaters or
// ResetFloaters: 5 to 15 gives 4 + 5 = 9, and 248 seconds give 4 + 124 = 128, the cap.
TEST_F(EffectsTest, FloatersGrowByOneEveryTwoSecondsUpTo128) {
    WriteSprites();
    InitFloaters(640, 480);
    ASSERT_EQ(1, g_floaters.enabled);
    std::vector<uint32_t> target(640 * 480, 0x222222);
    StepFloaters(target.data(), 5.0f);
    EXPECT_EQ(4, g_floaters.active);
    StepFloaters(target.data(), 15.0f);
    EXPECT_EQ(9, g_floaters.active);
    ResetFloaters();
    EXPECT_EQ(1, g_floaters.saveBackground);
    StepFloaters(target.data(), 20.0f);
    EXPECT_EQ(4, g_floaters.active);
    StepFloaters(target.data(), 20.0f + 248.0f);
    EXPECT_EQ(128, g_floaters.active);
    StepFloaters(target.data(), 2000.0f);
    EXPECT_EQ(128, g_floaters.active);
}

// Each viewer run counts its time from its own start: after a reset the floaters start
// again from 4 even when the new time lies before the last one.
TEST_F(EffectsTest, FloatersCountFromFourWhenTheTimeStartsAgain) {
    WriteSprites();
    InitFloaters(640, 480);
    ASSERT_EQ(1, g_floaters.enabled);
    std::vector<uint32_t> target(640 * 480, 0x222222);
    StepFloaters(target.data(), 1.0f);
    StepFloaters(target.data(), 30.0f);
    // 29 seconds hold 14 full steps of two, hence 4 + 14.
    EXPECT_EQ(18, g_floaters.active);
    ResetFloaters();
    StepFloaters(target.data(), 0.02f);
    EXPECT_EQ(4, g_floaters.active);
    StepFloaters(target.data(), 4.02f);
    EXPECT_EQ(6, g_floaters.active);
    // A time that goes back without a reset moves nothing and loses none.
    StepFloaters(target.data(), 1.0f);
    EXPECT_EQ(6, g_floaters.active);
    EXPECT_GE(g_floaters.elapsed, 4.0f);
}

TEST_F(EffectsTest, FloatersRestoreTheSavedPictureEachStep) {
    WriteSprites();
    InitFloaters(640, 480);
    ASSERT_EQ(1, g_floaters.enabled);
    std::vector<uint32_t> target(640 * 480, 0x222222);
    StepFloaters(target.data(), 1.0f);
    EXPECT_EQ(0, g_floaters.saveBackground);
    // Whatever is drawn over the page afterwards, the next step brings the saved page back.
    std::fill(target.begin(), target.end(), 0x999999u);
    StepFloaters(target.data(), 1.02f);
    int page = 0;
    for (uint32_t p : target) page += p == 0x222222u;
    // Four 8 x 8 sprites cover at most 256 pixels, and their transparent frames keep the loss
    // below that.
    EXPECT_GT(page, 640 * 480 - 4 * 64);
    // Every floater stays within the wrap bounds.
    for (int i = 0; i < g_floaters.active; i++) {
        EXPECT_GE(g_floaters.floaters[i].x, -8.0f);
        EXPECT_LE(g_floaters.floaters[i].x, 640.0f);
    }
}

TEST_F(EffectsTest, FloatersStayOffWithoutTheirSprites) {
    WriteFile(dir_ / "bubbletier1.bmp", MakeBMP(1, 1, {0xFFFFFF}));
    InitFloaters(640, 480);
    EXPECT_EQ(0, g_floaters.enabled);
    // Only 4 pixels: StepFloaters has to return before drawing, or it would write past the end.
    std::vector<uint32_t> target(4, 7);
    StepFloaters(target.data(), 3.0f);
    EXPECT_EQ(7u, target[0]);
}

// Runs 200 rounds because the motion is drawn at random. The length of vx, vy is a multiple of 100
// from 100 to 600, give or take float rounding, and mode 0 moves along one axis only.
TEST_F(EffectsTest, NewMotionFollowsItsRanges) {
    Floater f;
    for (int i = 0; i < 200; i++) {
        NewMotion(&f);
        EXPECT_GE(f.life, 1.0f);
        EXPECT_LE(f.life, 3.0f);
        const float speed = std::sqrt(f.vx * f.vx + f.vy * f.vy);
        EXPECT_NEAR(std::round(speed / 100.0f) * 100.0f, speed, 0.5f);
        EXPECT_GE(speed, 99.0f);
        EXPECT_LE(speed, 601.0f);
        if (f.mode == 0) {
            EXPECT_TRUE(f.vx == 0 || f.vy == 0);
        }
    }
}

}  // namespace
