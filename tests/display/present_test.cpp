/*
 * Opens the display on a headless window, presents 640 x 480 frames and checks the converted
 * bytes, the picture shown, the pointer mapping and the messages of a failed set-up. A frame goes
 * from PresentFrame through the conversion to the chosen depth and comes back through
 * ReadShownFrame. g_display and g_input are shared with the code under test, so scaling, desktop
 * format and forced failures are set before OpenTestDisplay. Injected window events are followed
 * by Pump before their effect is checked. The tests of window shape and pixel formats call plain
 * functions and need no window.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/input.h"
#include "display/main_window.h"
#include "display/pixels.h"
#include "inject.h"
#include "platform/clock.h"
#include "platform_seams.h"
#include "test_support.h"

namespace {

// Every row different, with low bits set so that narrow depths visibly drop them.
std::vector<uint32_t> TestFrame() {
    std::vector<uint32_t> f(640 * 480);
    // Red follows x, green follows y and blue follows their sum, each cut to 8 bits: the pixel at
    // x = 1, y = 1 is 0x00070302. Swapped channels or shifted rows therefore change the values.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            f[y * 640 + x] =
                static_cast<uint32_t>(((x * 7) & 0xFF) << 16 | ((y * 3) & 0xFF) << 8 | ((x + y) & 0xFF));
    // Each channel is 7, below the 8 that survives the loss of three low bits, so this pixel must
    // turn black at 15 and 16 bits.
    f[0] = 0x00070707;
    return f;
}

// The display bytes of one pixel, written out by channel rather than by the conversion code.
std::vector<unsigned char> Expected(int depth, uint32_t p) {
    unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    unsigned w = 0;
    switch (depth) {
        case 15:
            // Five bits per channel, with the top bit unused: white becomes 0x7FFF.
            w = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
            break;
        case 16:
            // Green keeps five bits here too, moved up by one, so bit 5 stays clear: white becomes
            // 0xFFDF and not 0xFFFF.
            w = (r >> 3) << 11 | (g >> 3) << 6 | (b >> 3);
            break;
        case 24:
            return {static_cast<unsigned char>(b), static_cast<unsigned char>(g),
                    static_cast<unsigned char>(r)};
        default:
            return {static_cast<unsigned char>(b), static_cast<unsigned char>(g),
                    static_cast<unsigned char>(r), 0};
    }
    // The 16-bit word is stored low byte first.
    return {static_cast<unsigned char>(w & 0xFF), static_cast<unsigned char>(w >> 8)};
}

class PresentTest : public vtest::HeadlessTest {};

TEST_F(PresentTest, EachDepthPresentsItsOwnBytes) {
    const std::vector<uint32_t> frame = TestFrame();
    for (int depth : {15, 16, 24, 32}) {
        // The fixture has already started the headless system; restarting it gives each depth a
        // fresh display instead of one left open by the round before.
        vtest::StopHeadless();
        vtest::StartHeadless();
        ASSERT_TRUE(vtest::OpenTestDisplay(depth)) << depth;
        EXPECT_EQ(g_display.depth, depth);
        EXPECT_EQ(GetConvertDepth(), depth);
        // Capturing has to be on before the frame is presented, as the bytes are taken during
        // conversion.
        vtest::CaptureConvertedBytes(true);
        PresentFrame(frame.data(), 640 * 480);
        int pitch = 0;
        std::vector<unsigned char> bytes = vtest::ConvertedBytes(&pitch);
        // Depth 15 takes two bytes per pixel, like 16.
        int bpp = depth == 24 ? 3 : depth == 32 ? 4 : 2;
        ASSERT_GE(pitch, 640 * bpp);
        ASSERT_EQ(bytes.size(), static_cast<size_t>(pitch) * 480);
        // Samples the first, a middle and the last row, and several columns at both ends, where a
        // slip in the row offset or the pixel count would show.
        for (int y : {0, 1, 239, 479}) {
            for (int x : {0, 1, 2, 3, 321, 638, 639}) {
                std::vector<unsigned char> want = Expected(depth, frame[y * 640 + x]);
                for (int i = 0; i < bpp; ++i) {
                    if (depth == 32 && i == 3) continue;  // the unused byte of XRGB
                    ASSERT_EQ(bytes[static_cast<size_t>(y) * pitch + x * bpp + i], want[i])
                        << "depth " << depth << " at " << x << "," << y << " byte " << i;
                }
            }
        }
        // What the window shows: exact at 24 and 32 bits, the dropped low bits at 15 and 16.
        std::vector<uint32_t> shown;
        int w = 0, h = 0;
        ASSERT_TRUE(vtest::ReadShownFrame(shown, w, h));
        ASSERT_EQ(w, 640);
        ASSERT_EQ(h, 480);
        if (depth >= 24) {
            EXPECT_EQ(shown, frame) << depth;
        } else {
            EXPECT_EQ(shown[0], 0u) << depth;
            // Dropping three bits loses at most 7 per channel; the limit of 8 leaves room for the
            // way the shown value is widened back to 8 bits.
            for (int i : {1000, 50000, 200000}) {
                for (int s : {0, 8, 16}) {
                    int a = static_cast<int>((shown[i] >> s) & 0xFF),
                        b = static_cast<int>((frame[i] >> s) & 0xFF);
                    EXPECT_LE(std::abs(a - b), 8) << depth << " pixel " << i;
                }
            }
        }
        // The display keeps the caller's pointer and not a copy, so a frame must stay alive as
        // long as it may be drawn again.
        EXPECT_EQ(g_display.lastFrame, frame.data());
    }
}

TEST_F(PresentTest, WiderPitchIsFilledRowByRow) {
    ASSERT_TRUE(vtest::OpenTestDisplay(16));
    // A row of 640 pixels at 16 bits takes 1280 bytes, so this pitch leaves 256 bytes of padding
    // after each row.
    vtest::SetSurfacePitch(1536);
    vtest::CaptureConvertedBytes(true);
    const std::vector<uint32_t> frame = TestFrame();
    PresentFrame(frame.data(), 640 * 480);
    int pitch = 0;
    std::vector<unsigned char> bytes = vtest::ConvertedBytes(&pitch);
    ASSERT_EQ(pitch, 1536);
    ASSERT_EQ(bytes.size(), 1536u * 480);
    for (int y = 0; y < 480; ++y) {
        for (int x : {0, 639}) {
            std::vector<unsigned char> want = Expected(16, frame[y * 640 + x]);
            ASSERT_EQ(bytes[y * 1536 + x * 2], want[0]) << y;
            ASSERT_EQ(bytes[y * 1536 + x * 2 + 1], want[1]) << y;
        }
        // The padding must still hold 0xAA: conversion may write 1280 bytes per row and has to
        // skip the rest.
        for (int i = 1280; i < 1536; ++i)
            ASSERT_EQ(bytes[y * 1536 + i], 0xAA) << "row " << y << " byte " << i;
    }
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(vtest::ReadShownFrame(shown, w, h));
    EXPECT_EQ(shown[0], 0u);
    // The last pixel is the one most displaced if a row step is wrong. Its blue is (639 + 479) &
    // 0xFF = 94, which 5 bits keep as 11, or 88 before widening.
    EXPECT_LE(std::abs(static_cast<int>(shown[479 * 640 + 639] & 0xFF) -
                       static_cast<int>(frame[479 * 640 + 639] & 0xFF)),
              8);
}

TEST_F(PresentTest, MinimizedWindowPresentsNothingAndRestoreShowsTheLastFrame) {
    ASSERT_TRUE(vtest::OpenTestDisplay(32));
    vtest::Pump();
    std::vector<uint32_t> first(640 * 480, 0x00112233), second(640 * 480, 0x00445566);
    PresentFrame(first.data(), 640 * 480);
    vtest::MinimizeWindow();
    vtest::Pump();
    EXPECT_EQ(g_display.outputActive, 0);
    int shownBefore = vtest::ShownFrameCount();
    PresentFrame(second.data(), 640 * 480);
    EXPECT_EQ(vtest::ShownFrameCount(), shownBefore);
    // A frame offered while minimized is not remembered either, so restoring brings back the first
    // one.
    EXPECT_EQ(g_display.lastFrame, first.data());
    // On the real clock, a loop that presents every frame does not spin while minimized.
    SetClockFunction(nullptr);
    vtest::Pump();
    auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) PresentFrame(second.data(), 640 * 480);
    // Five calls taking 80 ms together means at least 16 ms each on average. Only a lower bound is
    // checked, so a slow machine does not fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(80));
    vtest::UseTestClock();

    vtest::RestoreWindow();
    vtest::Pump();
    EXPECT_EQ(g_display.outputActive, 1);
    // The one additional frame comes from restoring the window, as PresentFrame is not called
    // again.
    EXPECT_EQ(vtest::ShownFrameCount(), shownBefore + 1);
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(vtest::ReadShownFrame(shown, w, h));
    EXPECT_EQ(shown[12345], 0x00112233u);
}

TEST_F(PresentTest, StopFlagEndsPresentation) {
    ASSERT_TRUE(vtest::OpenTestDisplay(32));
    std::vector<uint32_t> frame(640 * 480, 0x00FFFFFF);
    g_display.stopped = 1;
    int before = vtest::ShownFrameCount();
    PresentFrame(frame.data(), 640 * 480);
    EXPECT_EQ(vtest::ShownFrameCount(), before);
    // No frame was presented before the stop, so the pointer is still null: a stopped display does
    // not record the frame.
    EXPECT_EQ(g_display.lastFrame, nullptr);
}

TEST_F(PresentTest, RedrawRequestSetsTheFlagAndShowsTheLastFrameIfAny) {
    ASSERT_TRUE(vtest::OpenTestDisplay(32));
    vtest::Pump();
    // Cleared after the first Pump, so that the flag seen below comes from ExposeWindow and not
    // from opening the window.
    g_display.redrawRequested = 0;
    int before = vtest::ShownFrameCount();
    vtest::ExposeWindow();
    vtest::Pump();
    EXPECT_EQ(g_display.redrawRequested, 1);
    // With no frame presented yet the request is noted, but there is nothing to draw.
    EXPECT_EQ(vtest::ShownFrameCount(), before);

    std::vector<uint32_t> frame(640 * 480, 0x00336699);
    PresentFrame(frame.data(), 640 * 480);
    g_display.redrawRequested = 0;
    vtest::ExposeWindow();
    vtest::Pump();
    EXPECT_EQ(g_display.redrawRequested, 1);
    // One frame from PresentFrame and one from the expose event, which draws the last frame again.
    EXPECT_EQ(vtest::ShownFrameCount(), before + 2);
}

TEST_F(PresentTest, ResizedWindowStretchesThePicture) {
    ASSERT_TRUE(vtest::OpenTestDisplay(32));
    std::vector<uint32_t> frame(640 * 480);
    // The left half is red; the right half is green above and blue below.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            frame[y * 640 + x] = x < 320 ? 0x00FF0000 : (y < 240 ? 0x0000FF00 : 0x000000FF);
    PresentFrame(frame.data(), 640 * 480);
    vtest::ResizeClient(1280, 960);
    vtest::Pump();
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(vtest::ReadShownFrame(shown, w, h));
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 960);
    // The client area is twice the frame, so the samples map back to (50, 50), (600, 50) and (600,
    // 450). They lie far from the colour borders, where smoothing could mix two colours.
    EXPECT_EQ(shown[100 * 1280 + 100], 0x00FF0000u);
    EXPECT_EQ(shown[100 * 1280 + 1200], 0x0000FF00u);
    EXPECT_EQ(shown[900 * 1280 + 1200], 0x000000FFu);
}

TEST(WindowShape, PictureRectKeepsTheShapeAndWholeMultiples) {
    // Right and bottom are exclusive, and halves round down. For 1500 x 1000 the height limits:
    // 1000 * 640 / 480 gives a width of 1333, the left bar is (1500 - 1333) / 2 = 83 and the right
    // edge 1416. Whole multiples take 2x there, 1280 x 960, with margins of 110 and 20. One pixel
    // short of 3x, at 1919 x 1439, still gives 2x.
    const struct {
        int cw, ch, scaling;
        ClientRect want;
    } cases[] = {
        {640, 480, SCALING_SMOOTH, {0, 0, 640, 480}},
        {1000, 480, SCALING_SMOOTH, {180, 0, 820, 480}},  // bars left and right
        {640, 700, SCALING_SHARP, {0, 110, 640, 590}},    // bars above and below
        {1500, 1000, SCALING_SMOOTH, {83, 0, 1416, 1000}},
        {1500, 1000, SCALING_INTEGER, {110, 20, 1390, 980}},  // 2x, centred
        {1919, 1439, SCALING_INTEGER, {319, 239, 1599, 1199}},
        {1920, 1440, SCALING_INTEGER, {0, 0, 1920, 1440}},
        {320, 300, SCALING_INTEGER, {0, 30, 320, 270}},  // below 1x it shrinks like the others
        {0, 0, SCALING_SMOOTH, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        ClientRect r = PictureRect(c.cw, c.ch, 640, 480, c.scaling);
        EXPECT_EQ(r.left, c.want.left) << c.cw << "x" << c.ch;
        EXPECT_EQ(r.top, c.want.top) << c.cw << "x" << c.ch;
        EXPECT_EQ(r.right, c.want.right) << c.cw << "x" << c.ch;
        EXPECT_EQ(r.bottom, c.want.bottom) << c.cw << "x" << c.ch;
    }
}

TEST(WindowShape, FirstWindowTakesTheLargestMultipleThatFits) {
    // A multiple that fills the desktop's full height does not count as fitting: 1440 / 480 is
    // exactly 3, yet 2560 x 1440 gives 2, and 4320 / 480 = 9 gives 8. The result does not go below
    // 1, even for a desktop smaller than the frame or of size zero.
    const struct {
        int dw, dh, scale;
    } cases[] = {{1024, 768, 1},  {1366, 768, 1}, {1920, 1080, 2}, {2560, 1440, 2}, {3840, 2160, 4},
                 {7680, 4320, 8}, {800, 600, 1},  {320, 200, 1},   {0, 0, 1}};
    for (const auto& c : cases) EXPECT_EQ(FittingWindowScale(640, 480, c.dw, c.dh), c.scale) << c.dw;
    // Names match regardless of case but must match whole; an unknown one gives -1.
    EXPECT_EQ(ScalingModeOfName("SHARP"), SCALING_SHARP);
    EXPECT_EQ(ScalingModeOfName("integer"), SCALING_INTEGER);
    EXPECT_EQ(ScalingModeOfName("smoothly"), -1);
}

TEST_F(PresentTest, WindowKeepsItsShapeWithBlackBarsAndSharpScalingKeepsEdges) {
    // Scaling and window scale are read while the display opens, so both are set beforehand.
    g_display.scaling = SCALING_SHARP;
    // Twice 640 x 480 does not fit the headless driver's 1024 x 768 desktop: the window
    // opens at the largest multiple that does, so its title bar stays on the screen.
    g_display.windowScale = 2;
    ASSERT_TRUE(vtest::OpenTestDisplay(32));
    int cw = 0, ch = 0;
    WindowClientSize(&cw, &ch);
    EXPECT_EQ(cw, 640);
    EXPECT_EQ(ch, 480);
    // Columns alternate black and white: stretched 3x by the nearest pixel, none is grey.
    std::vector<uint32_t> frame(640 * 480);
    for (int i = 0; i < 640 * 480; ++i) frame[i] = (i % 640) % 2 ? 0x00FFFFFF : 0;
    PresentFrame(frame.data(), 640 * 480);
    // The height allows 3x, a picture of 1920 x 1440, which leaves (2400 - 1920) / 2 = 240 columns
    // of bar on each side.
    vtest::ResizeClient(2400, 1440);
    vtest::Pump();
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(vtest::ReadShownFrame(shown, w, h));
    ASSERT_EQ(w, 2400);
    EXPECT_EQ(g_display.pictureX, 240);
    EXPECT_EQ(g_display.pictureWidth, 1920);
    EXPECT_EQ(shown[700 * 2400 + 100], 0u);   // the bar
    EXPECT_EQ(shown[700 * 2400 + 2300], 0u);  // the other bar
    int grey = 0;
    // Checks one row across the picture only, from column 240 up to 2159; smooth scaling would
    // blend neighbouring columns into values between black and white.
    for (int x = 240; x < 2160; ++x) {
        uint32_t p = shown[700 * 2400 + x];
        grey += p != 0 && p != 0x00FFFFFF;
    }
    EXPECT_EQ(grey, 0);
    // The pointer maps through the picture, not the whole client area.
    vtest::ClickLeft(240 + 3 * 320, 720);
    vtest::Pump();
    // The click at 1200, 720 maps to (1200 - 240) / 3 = 320 and 720 / 3 = 240.
    EXPECT_EQ(g_input.clickX, 320);
    EXPECT_EQ(g_input.clickY, 240);
}

TEST_F(PresentTest, LostSurfacesAreRestoredAndTheFrameComesBack) {
    ASSERT_TRUE(vtest::OpenTestDisplay(32));
    std::vector<uint32_t> frame(640 * 480, 0x00ABCDEF);
    PresentFrame(frame.data(), 640 * 480);
    InjectWindowEvent(INJECT_RENDER_RESET);
    vtest::Pump();
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    // The frame returns without another PresentFrame call, drawn from the remembered pointer, so
    // the vector must still be alive here.
    ASSERT_TRUE(vtest::ReadShownFrame(shown, w, h));
    EXPECT_EQ(shown[640 * 240 + 320], 0x00ABCDEFu);
}

TEST_F(PresentTest, FullScreenMapsTheDesktopOntoTheLogicalScreen) {
    ASSERT_TRUE(vtest::OpenTestDisplay(32, 0));
    vtest::Pump();
    EXPECT_EQ(g_display.windowed, 0);
    ASSERT_GT(g_display.pictureWidth, 0);
    // The picture keeps its 4:3 shape inside whatever the desktop is.
    EXPECT_NEAR(g_display.pictureWidth * 3, g_display.pictureHeight * 4, 4);
    vtest::ClickLeft(g_display.pictureX + g_display.pictureWidth / 2,
                     g_display.pictureY + g_display.pictureHeight / 2);
    vtest::Pump();
    EXPECT_EQ(g_input.clickX, 320);
    EXPECT_EQ(g_input.clickY, 240);
}

TEST_F(PresentTest, UnsupportedDesktopEndsWithTheVideomodeMessage) {
    PixelFormatInfo eightBit{8, 1, 0, 0, 0};
    SetDesktopFormat(&eightBit);
    // The refusal is the same in a window and in full screen, and leaves neither a window nor an
    // open display behind.
    for (int windowed : {1, 0}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(vtest::OpenTestDisplay(32, windowed), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Vork error: Videomode not supported!\nPlease switch to a 16, 24 or 32 BPP mode.\n");
        EXPECT_FALSE(WindowExists());
        EXPECT_EQ(g_display.open, 0);
    }
}

TEST_F(PresentTest, SixteenBitDesktopStillGetsTheRequestedLayout) {
    PixelFormatInfo rgb555{15, 2, 0x7C00, 0x03E0, 0x001F};
    SetDesktopFormat(&rgb555);
    ASSERT_TRUE(vtest::OpenTestDisplay(32));
    // The depth asked for decides the conversion, not the 15-bit layout of the desktop.
    EXPECT_EQ(g_display.depth, 32);
}

TEST_F(PresentTest, FailedWindowedStepsAreListedBackToTheFirst) {
    struct Case {
        int fail;
        int windowed;
        std::string boxes;
    };
    const std::string summary = "Vork error: Direct Draw Init Failed (80004005)\n";
    // In a window, the boxes name the failed step first and then go back through the earlier ones,
    // ending with the summary. In full screen a failed start gives the summary alone, and later
    // steps give a single message about the display mode.
    const Case cases[] = {
        {VIDEO_STEP_START, 1, "Vork error: -> DirectDrawCreate\n" + summary},
        {VIDEO_STEP_RENDERER, 1,
         "Vork error: -> CreateSurface\nVork error: -> SetCooperativeLevel\nVork error: -> "
         "DirectDrawCreate\n" +
             summary},
        {VIDEO_STEP_BUFFER, 1,
         "Vork error: -> Generating BackBuffer\nVork error: -> SetClipper\nVork error: -> SetHwnd\n"
         "Vork error: -> CreateClipper\nVork error: -> CreateSurface\nVork error: -> SetCooperativeLevel\n"
         "Vork error: -> DirectDrawCreate\n" +
             summary},
        {VIDEO_STEP_START, 0, summary},
        {VIDEO_STEP_RENDERER, 0,
         "Vork error: Display mode not supported!\nPlease select different bit depth\n"},
        {VIDEO_STEP_BUFFER, 0,
         "Vork error: Display mode not supported!\nPlease select different bit depth\n"},
        // A window that cannot be made fails without a message.
        {VIDEO_STEP_WINDOW, 1, ""},
    };
    for (const Case& c : cases) {
        FailVideoStep(c.fail);
        testing::internal::CaptureStderr();
        EXPECT_EQ(vtest::OpenTestDisplay(32, c.windowed), 0);
        std::string err = testing::internal::GetCapturedStderr();
        // Before the summary boxes, the window system's own reason goes to stderr on one line.
        bool summary = c.boxes.find("Direct Draw Init Failed") != std::string::npos;
        // rfind with position 0 tests whether the text starts with the prefix. The line must be
        // there exactly when the summary is expected; its wording depends on the system, so it is
        // cut off before the exact comparison.
        EXPECT_EQ(err.rfind("vork: display set-up failed: ", 0) == 0, summary) << err;
        if (summary) err = err.substr(err.find('\n') + 1);
        EXPECT_EQ(err, c.boxes) << c.fail << " windowed " << c.windowed;
        EXPECT_FALSE(WindowExists());
        // The forced failure stays set until cleared, and would otherwise reach the next case and
        // the final check.
        FailVideoStep(VIDEO_STEP_NONE);
    }
    // After all those failures a normal open must work, so nothing half set up may remain.
    EXPECT_EQ(vtest::OpenTestDisplay(32, 1), 1);
}

TEST(PixelFormats, Classification) {
    struct Case {
        PixelFormatInfo format;
        int depth;
    };
    // The masks tell 15 from 16, not the bit count: 16 bits with 5-5-5 masks count as 15, while 15
    // bits with red and blue exchanged come out as 16. Formats of 8 and 12 bits give 0, meaning
    // unsupported.
    const Case cases[] = {
        {{16, 2, 0x7C00, 0x03E0, 0x001F}, 15},
        {{15, 2, 0x7C00, 0x03E0, 0x001F}, 15},
        {{16, 2, 0xF800, 0x07E0, 0x001F}, 16},
        {{15, 2, 0x001F, 0x03E0, 0x7C00}, 16},
        {{24, 3, 0, 0, 0}, 24},
        {{32, 4, 0xFF0000, 0xFF00, 0xFF}, 32},
        {{8, 1, 0, 0, 0}, 0},
        {{12, 2, 0xF00, 0xF0, 0xF}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyPixelFormat(c.format), c.depth) << c.format.bitsPerPixel;
}

}  // namespace
