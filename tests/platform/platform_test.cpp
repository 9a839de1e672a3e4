/*
 * Checks the platform layer without a real display: cursor pictures, the clock, waiting, the event
 * queue, key codes, message boxes and changing folder. Input is injected and then polled, so each
 * event test fixes both the order and the content of what comes out. The clock function is shared
 * by the whole program, so a test that replaces it puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "../support/portable.h"
#include "inject.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "platform/window.h"
#include "test_support.h"

namespace {

// Longer than any test may run (24 days).
constexpr int kForever = std::numeric_limits<int>::max();

TEST(Cursors, FourTwoColourBitmapsWithTheirHotSpots) {
    const struct {
        int shape, hotX, hotY;
    } want[] = {
        {CURSOR_ARROW, 0, 0}, {CURSOR_PAGE_BACK, 1, 0}, {CURSOR_PAGE_FORWARD, 2, 0}, {CURSOR_HAND, 2, 1}};
    // Whole pictures go into a set, so two shapes with the same drawing would leave fewer than
    // four entries.
    std::set<std::string> pictures;
    for (const auto& w : want) {
        const CursorImage& image = CursorImageOf(w.shape);
        EXPECT_EQ(image.hotX, w.hotX) << w.shape;
        EXPECT_EQ(image.hotY, w.hotY) << w.shape;
        std::string all;
        int black = 0, white = 0;
        for (const char* row : image.rows) {
            // A null row counts as an empty one, so a picture may have fewer rows than the array
            // holds.
            std::string r = row ? row : "";
            ASSERT_LE(r.size(), 32u) << w.shape;
            for (char c : r) {
                ASSERT_TRUE(c == 'X' || c == '.' || c == ' ') << w.shape;
                black += c == 'X';
                white += c == '.';
            }
            all += r + "|";
        }
        EXPECT_GT(black, 10) << w.shape;
        EXPECT_GT(white, 10) << w.shape;
        // The hot spot is on the drawn shape, not in the transparent part.
        const char* hotRow = image.rows[w.hotY];
        ASSERT_NE(hotRow, nullptr);
        // The row must reach past hotX before it is indexed there, since rows may be shorter than
        // 32 characters.
        ASSERT_GT(std::strlen(hotRow), static_cast<size_t>(w.hotX));
        EXPECT_NE(hotRow[w.hotX], ' ') << w.shape;
        pictures.insert(all);
    }
    EXPECT_EQ(pictures.size(), 4u);
}

class PlatformTest : public vtest::HeadlessTest {};

TEST_F(PlatformTest, OtherShapesHideThePointer) {
    ShowCursorShape(CURSOR_HAND);
    EXPECT_EQ(ShownCursorShape(), CURSOR_HAND);
    // CURSOR_COUNT is the first value past the real shapes. The arrow is shown before each try, so
    // the -1 must come from this call and not from the one before.
    for (int shape : {-1, static_cast<int>(CURSOR_COUNT), 104}) {
        ShowCursorShape(CURSOR_ARROW);
        ShowCursorShape(shape);
        EXPECT_EQ(ShownCursorShape(), -1) << shape;
    }
}

uint64_t FixedClock() {
    return 123456789;
}

TEST(Clock, CanBeReplacedAndPutBack) {
    SetClockFunction(FixedClock);
    EXPECT_TRUE(ClockIsReplaced());
    EXPECT_EQ(ClockMilliseconds(), 123456789u);
    SetClockFunction(nullptr);
    EXPECT_FALSE(ClockIsReplaced());
    uint64_t a = ClockMilliseconds();
    uint64_t b = ClockMilliseconds();
    // Both reads can fall in the same millisecond, so equal values are allowed.
    EXPECT_GE(b, a);
}

TEST(Clock, WaitSleepsUntilTheTimeoutOrAnEvent) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(VideoStart());
    // An event left from starting the video would end the wait early.
    FlushEvents();
    uint64_t start = ClockMilliseconds();
    EXPECT_EQ(WaitForEvent(60), 0);
    // The bound is 10 ms below the 60 asked for, which leaves room for coarse timers.
    EXPECT_GE(ClockMilliseconds() - start, 50u);

    // With an event waiting it returns at once: a wait that slept on would not end before
    // the test's own time limit.
    InjectMouseMove(1, 1, 0);
    EXPECT_EQ(WaitForEvent(kForever), 1);
    // The event is still waiting for the pump.
    PlatformEvent e;
    EXPECT_EQ(PollPlatformEvent(&e), 1);
    EXPECT_EQ(e.type, PEV_MOUSE_MOVE);
    VideoStop();
}

TEST_F(PlatformTest, WaitReturnsAtOnceWhileTheClockIsReplaced) {
    // A fixed clock would never reach a timeout, so the wait must not sleep at all and returns 0
    // for no event.
    SetClockFunction(FixedClock);
    EXPECT_EQ(WaitForEvent(kForever), 0);  // a real wait would outlast the test's time limit
    SetClockFunction(nullptr);
}

TEST_F(PlatformTest, QuitComesOnceAfterTheWaitingEvents) {
    InjectMouseMove(5, 5, 0);
    // Quit is posted behind the mouse move and must not overtake it; the last poll finds nothing,
    // so it is not repeated.
    PostQuitEvent();
    PlatformEvent e;
    ASSERT_EQ(PollPlatformEvent(&e), 1);
    EXPECT_EQ(e.type, PEV_MOUSE_MOVE);
    ASSERT_EQ(PollPlatformEvent(&e), 1);
    EXPECT_EQ(e.type, PEV_QUIT);
    EXPECT_EQ(PollPlatformEvent(&e), 0);
}

TEST_F(PlatformTest, ButtonStatesFollowPressesAndReleases) {
    // All three changes are queued before the first poll, so buttons must hold the state as of
    // each event: left, then left and right, then right alone. Read at polling time it would be
    // right alone in all three.
    InjectMouseButton(0, 1, 3, 4);
    InjectMouseButton(1, 1, 3, 4);
    InjectMouseButton(0, 0, 3, 4);
    PlatformEvent e;
    ASSERT_EQ(PollPlatformEvent(&e), 1);
    EXPECT_EQ(e.type, PEV_LEFT_DOWN);
    EXPECT_EQ(e.buttons, BUTTON_LEFT_BIT);
    ASSERT_EQ(PollPlatformEvent(&e), 1);
    EXPECT_EQ(e.type, PEV_RIGHT_DOWN);
    EXPECT_EQ(e.buttons, BUTTON_LEFT_BIT | BUTTON_RIGHT_BIT);
    ASSERT_EQ(PollPlatformEvent(&e), 1);
    EXPECT_EQ(e.type, PEV_LEFT_UP);
    EXPECT_EQ(e.buttons, BUTTON_RIGHT_BIT);
    EXPECT_EQ(e.x, 3);
    EXPECT_EQ(e.y, 4);
}

TEST(Keys, EveryVirtualKeyMapsBackToAKeyThatGivesIt) {
    for (unsigned vk = 1; vk < 256; ++vk) {
        int key = KeycodeOfVirtualKey(vk);
        // A virtual key without a keycode gives 0 and is passed over; the list below names those
        // that must have one.
        if (key) {
            EXPECT_EQ(VirtualKeyOfKeycode(key), vk) << vk;
        }
    }
    for (unsigned vk :
         {13u, 27u, 32u, 33u, 34u, 35u, 36u, 37u, 38u, 39u, 40u, 48u, 57u, 65u, 80u, 83u, 88u, 90u}) {
        EXPECT_NE(KeycodeOfVirtualKey(vk), 0) << vk;
    }
    EXPECT_EQ(VirtualKeyOfKeycode('q'), 81u);
    EXPECT_EQ(VirtualKeyOfKeycode('Q'), 0u);  // SDL names letters by their lower-case code
}

TEST(MessageBox, HeadlessGoesOnlyToStandardError) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_TRUE(IsHeadless());
    testing::internal::CaptureStderr();
    ShowMessageBox("Vork error", "Couldn't load module");
    // A line break is added only where the text does not already end in one, and the break inside
    // the text is kept.
    ShowMessageBox("Vork error", "two\nlines\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Vork error: Couldn't load module\nVork error: two\nlines\n");
}

TEST(System, ChangeDirectoryReportsFailure) {
    EXPECT_EQ(ChangeDirectory("/nonexistent/vork-folder"), 0);
    EXPECT_EQ(ChangeDirectory(""), 0);
    EXPECT_EQ(ChangeDirectory("."), 1);
}

}  // namespace
