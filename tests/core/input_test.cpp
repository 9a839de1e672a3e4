/*
 * Injects keys, mouse, wheel, controller and window events, pumps the queue and checks what is
 * left in g_input, g_display and g_app. Injected input shows up at the pump, and g_input keeps the
 * latest state rather than a history, so a test clears fields such as lastKey or clickX itself, as
 * a screen does after using them. The later tests let a FrameDriver run whole loops pump by pump,
 * with scheduled events and a frame limit. The last ones set the clock by hand to check the tick
 * counter and its wrap.
 */
#include "core/input.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/app_state.h"
#include "display/main_window.h"
#include "inject.h"
#include "platform/cursors.h"
#include "platform/window.h"
#include "test_support.h"

namespace {

class InputTest : public vtest::HeadlessTest {
  protected:
    // The base class comes first, as the display is opened on the headless set-up it provides. The
    // pump then takes whatever opening the window queued, so that a test's first pump sees only
    // its own events.
    void SetUp() override {
        vtest::HeadlessTest::SetUp();
        ASSERT_TRUE(vtest::OpenTestDisplay());
        vtest::Pump();
    }
};

TEST_F(InputTest, TwoKeysInOneFrameLeaveTheSecond) {
    vtest::PressKey(38);
    vtest::PressKey(40);
    vtest::Pump();
    // There is room for one key per pump, so 40 overwrites 38.
    EXPECT_EQ(g_input.lastKey, 40u);
}

TEST_F(InputTest, KeysArriveAsVirtualKeyCodes) {
    struct Case {
        const char* name;
        unsigned vk;
    };
    // Letters give the code of the capital whatever the case of the name, so "x" is 88. Both Enter
    // keys give 13.
    const Case cases[] = {{"Return", 13},   {"Escape", 27},      {"Space", 32}, {"PageUp", 33},
                          {"PageDown", 34}, {"End", 35},         {"Home", 36},  {"Left", 37},
                          {"Up", 38},       {"Right", 39},       {"Down", 40},  {"0", 48},
                          {"9", 57},        {"A", 65},           {"x", 88},     {"Z", 90},
                          {"F1", 112},      {"Keypad Enter", 13}};
    for (const Case& c : cases) {
        // Without this, a key that delivers nothing would still show the code of the one before.
        g_input.lastKey = 0;
        ASSERT_TRUE(vtest::PressKeyNamed(c.name)) << c.name;
        vtest::Pump();
        EXPECT_EQ(g_input.lastKey, c.vk) << c.name;
    }
}

TEST_F(InputTest, AGameControllerActsAsTheKeys) {
    struct Case {
        int button;  // SDL_GameControllerButton
        unsigned vk;
    };
    // A, B, Back, Start, the shoulders, then the pad's four directions.
    const Case cases[] = {{0, 13},  {1, 27},  {4, 27},  {6, kVkPadMenu}, {9, 33},
                          {10, 34}, {11, 38}, {12, 40}, {13, 37},        {14, 39}};
    for (const Case& c : cases) {
        g_input.lastKey = 0;
        InjectControllerButton(c.button);
        vtest::Pump();
        EXPECT_EQ(g_input.lastKey, c.vk) << "button " << c.button;
    }
    // A stick pushed gives one key; held, no more; back to the middle and pushed again, one more.
    const int leftY = 1;
    int keys = 0;
    // Traced through: 4000 is too near the middle to count, 30000 gives the first key, 32000 and
    // 25000 are the same push, 2000 lets go, and 31000 gives the second.
    for (int value : {4000, 30000, 32000, 25000, 2000, 31000}) {
        g_input.lastKey = 0;
        InjectControllerStick(leftY, value);
        vtest::Pump();
        if (g_input.lastKey == 40u) ++keys;
    }
    EXPECT_EQ(keys, 2);
}

TEST_F(InputTest, WheelNotchesAndDropsReachTheInputState) {
    g_input.wheel = 0;
    InjectWheel(2);
    InjectWheel(1);
    vtest::Pump();
    EXPECT_EQ(g_input.wheel, 3);
    // The pump adds to the wheel and does not clear it, so 3 and -4 leave -1. Whoever reads the
    // wheel has to reset it.
    InjectWheel(-4);
    vtest::Pump();
    EXPECT_EQ(g_input.wheel, -1);
    InjectDrop("/somewhere/Issue 3.zip");
    vtest::Pump();
    EXPECT_EQ(g_input.dropped, "/somewhere/Issue 3.zip");
}

TEST_F(InputTest, HeldKeysRepeat) {
    for (int i = 0; i < 3; ++i) {
        g_input.lastKey = 0;
        // The last argument marks a repeat: the first round is the press itself, the next two are
        // repeats of it.
        ASSERT_TRUE(InjectKeyName("Down", 0, i > 0));
        vtest::Pump();
        EXPECT_EQ(g_input.lastKey, 40u) << i;
    }
    // A held Alt+Enter switches once, not with every repeat.
    g_input.lastKey = 0;
    // Injected as a repeat with no press before it, so the window must stay as it was, and the
    // Enter must not slip through as a plain key either.
    ASSERT_TRUE(InjectKeyName("Return", 1, 1));
    vtest::Pump();
    EXPECT_EQ(g_display.windowed, 1);
    EXPECT_EQ(g_input.lastKey, 0u);
}

TEST_F(InputTest, AltEnterTogglesFullScreenAndIsNotAKey) {
    ASSERT_EQ(g_display.windowed, 1);
    // The second argument holds Alt down.
    ASSERT_TRUE(InjectKeyName("Return", 1));
    vtest::Pump();
    EXPECT_EQ(g_input.lastKey, 0u);
    EXPECT_EQ(g_display.windowed, 0);
}

TEST_F(InputTest, AltEnterSwitchesFromWhatTheWindowIsNow) {
    // Full screen reached without the reader (a browser's own button, a window manager's
    // key): Alt+Enter leaves it at once instead of asking for it again.
    ASSERT_TRUE(WindowSetFullscreen(1));
    ASSERT_TRUE(WindowIsFullscreen());
    // Window and flag disagree at this point, which is the situation under test: a toggle that
    // trusted the flag would ask for full screen.
    ASSERT_EQ(g_display.windowed, 1);
    ASSERT_TRUE(InjectKeyName("Return", 1));
    vtest::Pump();
    EXPECT_FALSE(WindowIsFullscreen());
    EXPECT_EQ(g_display.windowed, 1);
    // The flag and the window agree again, so the second press goes the other way and changes
    // both.
    ASSERT_TRUE(InjectKeyName("Return", 1));
    vtest::Pump();
    EXPECT_TRUE(WindowIsFullscreen());
    EXPECT_EQ(g_display.windowed, 0);
}

TEST_F(InputTest, ClickInStretchedWindowIsInLogicalCoordinates) {
    vtest::ResizeClient(1280, 960);
    vtest::Pump();
    // The picture fills the full width, twice the logical one, so the click at 640, 480 below has
    // to arrive as 320, 240.
    ASSERT_EQ(g_display.pictureWidth, 1280);
    vtest::ClickLeft(640, 480);
    vtest::Pump();
    EXPECT_EQ(g_input.clickX, 320);
    EXPECT_EQ(g_input.clickY, 240);
    // Press and release came in the same pump. The button is up again, yet the click is still
    // there to be read.
    EXPECT_EQ(g_input.leftDown, 0);
}

TEST_F(InputTest, PressAndHoldWhileMovingGivesOneClickAtThePress) {
    vtest::PressLeft(100, 50);
    // The last argument says that the left button is held during the move.
    vtest::MoveMouse(120, 60, true);
    vtest::MoveMouse(200, 90, true);
    vtest::Pump();
    EXPECT_EQ(g_input.clickX, 100);
    EXPECT_EQ(g_input.clickY, 50);
    EXPECT_EQ(g_input.leftDown, 1);
    // The pointer follows the latest move, while the click stays where the button went down.
    EXPECT_EQ(g_input.mouseX, 200);
    // The screen consumes the click; holding on does not start another.
    g_input.clickX = g_input.clickY = -1;
    vtest::MoveMouse(210, 95, true);
    vtest::Pump();
    EXPECT_EQ(g_input.clickX, -1);
    vtest::ReleaseLeft(210, 95);
    vtest::Pump();
    EXPECT_EQ(g_input.leftDown, 0);
    // Letting go is no click of its own.
    EXPECT_EQ(g_input.clickX, -1);
}

TEST_F(InputTest, HeldRightButtonKeepsRefreshingItsPosition) {
    // The fourth argument holds the right button, the third the left.
    vtest::MoveMouse(10, 10, false, true);
    vtest::MoveMouse(30, 40, false, true);
    vtest::Pump();
    EXPECT_EQ(g_input.rightDown, 1);
    EXPECT_EQ(g_input.rightX, 30);
    EXPECT_EQ(g_input.rightY, 40);
    // A move without buttons counts as the release. The right position then stays at the last held
    // point, 30, and does not follow to 50.
    vtest::MoveMouse(50, 60);
    vtest::Pump();
    EXPECT_EQ(g_input.rightDown, 0);
    EXPECT_EQ(g_input.rightX, 30);
}

TEST_F(InputTest, MouseIsIgnoredWhileMinimized) {
    vtest::MinimizeWindow();
    vtest::ClickLeft(100, 100);
    vtest::Pump();
    EXPECT_EQ(g_display.outputActive, 0);
    EXPECT_EQ(g_input.clickX, -1);
    // Even the pointer position is left alone, not just the click.
    EXPECT_EQ(g_input.mouseX, 0);
}

TEST_F(InputTest, CursorRequestsApplyAtTheNextPump) {
    RequestCursor('}');
    // The request is only stored so far; the pointer on screen still has its old shape.
    EXPECT_EQ(ShownCursorShape(), CURSOR_ARROW);
    vtest::Pump();
    EXPECT_EQ(g_input.cursorShape, '}');
    // The pump clears the request, so later pumps do not apply it again.
    EXPECT_EQ(g_input.cursorRequest, 0);
    EXPECT_EQ(ShownCursorShape(), CURSOR_HAND);

    // A code of 0 re-applies the shape in force, even after something else changed it;
    // as a request it means "none", so the pump leaves the pointer alone.
    ShowCursorShape(CURSOR_ARROW);
    RequestCursor(0);
    vtest::Pump();
    EXPECT_EQ(ShownCursorShape(), CURSOR_ARROW);
    SetCursorShape(0);
    EXPECT_EQ(ShownCursorShape(), CURSOR_HAND);
    EXPECT_EQ(g_input.cursorShape, '}');

    const struct {
        int code;
        int shape;
    } codes[] = {{'h', CURSOR_ARROW},
                 {'{', CURSOR_PAGE_BACK},
                 {'|', CURSOR_PAGE_FORWARD},
                 {'}', CURSOR_HAND},
                 {'x', -1}};
    for (const auto& c : codes) {
        // Unlike RequestCursor, this acts at once, without a pump.
        SetCursorShape(c.code);
        EXPECT_EQ(ShownCursorShape(), c.shape) << c.code;
        EXPECT_EQ(g_input.cursorShape, c.code);
    }
}

TEST_F(InputTest, ClosingTheWindowEndsTheLoops) {
    vtest::CloseWindow();
    vtest::Pump();
    // This flag is what the loops test, so one pump after the close is enough to end them.
    EXPECT_EQ(g_app.windowClosed, 1);
    EXPECT_EQ(g_display.open, 0);
}

TEST_F(InputTest, PumpReturnsAtOnceOnAnEmptyQueue) {
    vtest::FrameDriver frames;
    // Each pump counts as one frame for the driver, even when there is nothing to handle.
    for (int i = 0; i < 3; ++i) PumpMessages();
    EXPECT_EQ(frames.Frames(), 3);
    EXPECT_EQ(g_app.windowClosed, 0);
}

TEST_F(InputTest, FrameDriverRunsALoopFrameByFrame) {
    // The clock moves 20 ms per frame, which is one tick, so six frames give the six ticks checked
    // at the end.
    vtest::FrameDriver frames(20);
    int t0 = GetTicks();
    std::vector<unsigned> keysSeen;
    frames.At(3, [] { vtest::PressKey(27); });
    frames.At(6, [] { vtest::CloseWindow(); });
    // A screen's loop: pump, read, consume.
    while (!g_app.windowClosed) {
        PumpMessages();
        if (g_input.lastKey) keysSeen.push_back(g_input.lastKey);
        // Without this the key from frame 3 would be recorded again in every later frame.
        g_input.lastKey = 0;
    }
    EXPECT_EQ(frames.Frames(), 6);
    EXPECT_EQ(keysSeen, std::vector<unsigned>{27});
    EXPECT_EQ(TicksSince(t0), 6);
}

TEST_F(InputTest, FrameDriverEndsALoopThatNeverStops) {
    // The second argument is the limit: after 10 frames the driver reports a failure and closes
    // the loop. The macro below catches that failure and passes only if its message contains the
    // given text.
    vtest::FrameDriver frames(20, 10);
    EXPECT_NONFATAL_FAILURE(
        {
            while (!g_app.windowClosed) PumpMessages();
        },
        "still running after 10 frames");
    EXPECT_EQ(frames.Frames(), 10);
}

TEST(GetTicks, TwentyMillisecondsEach) {
    vtest::StartHeadless();
    // A multiple of 20 ms, so the count starts right at a tick: 19 ms change nothing, 1 more
    // completes the first tick, and 1000 add 50, which makes 51.
    vtest::SetClock(1000000);
    int t0 = GetTicks();
    vtest::AdvanceClock(19);
    EXPECT_EQ(GetTicks() - t0, 0);
    vtest::AdvanceClock(1);
    EXPECT_EQ(GetTicks() - t0, 1);
    vtest::AdvanceClock(1000);
    EXPECT_EQ(GetTicks() - t0, 51);
    vtest::StopHeadless();
}

TEST(GetTicks, DifferencesHoldAcrossTheWrap) {
    vtest::StartHeadless();
    // Seconds times 50 passes 2^32 ticks here.
    const uint64_t wrapSeconds = (uint64_t{1} << 32) / 50;
    // The first start is 56 ticks short of 2^32 and crosses it, the second begins just beyond it,
    // and the third is two ticks short of the largest positive int, so the sign flips on the way.
    // In each case 5000 ms must give 250 ticks.
    for (uint64_t start :
         {wrapSeconds * 1000 - 200, (wrapSeconds + 1) * 1000 - 10, uint64_t{0x7FFFFFFF} * 20 - 40}) {
        vtest::SetClock(start);
        int t0 = GetTicks();
        vtest::AdvanceClock(5000);
        EXPECT_EQ(TicksSince(t0), 250) << start;
        // Unsigned subtraction works modulo 2^32, so the raw counter is checked across the wrap
        // without signed overflow: from 56 before it to 194 after it is 250.
        EXPECT_EQ(static_cast<uint32_t>(GetTicks()) - static_cast<uint32_t>(t0), 250u) << start;
    }
    vtest::StopHeadless();
}

}  // namespace
