/*
 * Tests the topic menu: its geometry, hit test and area drawing by direct calls, its loop by
 * running RunMenu. RunMenu blocks, so input and checks are queued beforehand as FrameDriver
 * callbacks, which run inside the loop at the given frame numbers, with a frame or more between an
 * input and its check. A run ends when a callback presses key 27 or a fatal error closes the
 * window. Topic lines must be in place before PrepareMenu, which counts them and measures their
 * text.
 */
#include "screens/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/app_state.h"
#include "core/config.h"
#include "core/input.h"
#include "display/main_window.h"
#include "platform/screen_words.h"
#include "screen_fixture.h"
#include "screens/area_color.h"
#include "screens/clock.h"
#include "screens/message.h"
#include "screens/viewer.h"

using namespace screens_test;

namespace {

class MenuTest : public ScreenTest {
  protected:
    void ThreeTopics() {
        AddLine("topic", "a", "Alpha");
        AddLine("a", "a.aua", "A article");
        AddLine("topic", "b", "A much longer topic");
        AddLine("b", "b.aua", "B article");
        AddLine("topic", "c", "Gamma");
        AddLine("c", "c.aua", "C article");
        WriteFile(dir_ / "a.aua", "Text");
        WriteFile(dir_ / "b.aua", "Text");
        WriteFile(dir_ / "c.aua", "Page <newpage> two");
        PrepareMenu(g_app.screenBuf.data());
    }
    // The entry the shown menu has brightened: the one band brighter than all others.
    int ShownSelection() {
        std::vector<uint32_t> frame;
        int w = 0, h = 0;
        if (!vtest::ReadShownFrame(frame, w, h) || w != 640) return -2;
        const MenuBox box = MenuBoxRect();
        const int top = g_settings.menuY - g_menu.menuHeight / 2;
        int best = -1, bestLevel = -1, ties = 0;
        for (int i = 0; i < g_menu.topicCount; i++) {
            // One sample per entry, in the middle of its 14-row band and one column inside the
            // box, where the 20-pixel margin keeps it off the text. With menuY 240, entry 1 is
            // read at row 219 + 14 + 7 = 240.
            const uint32_t p = frame[(top + 14 * i + 7) * w + box.x1 + 1];
            const int level = static_cast<int>((p >> 16) + ((p >> 8) & 0xFF) + (p & 0xFF));
            if (level > bestLevel) {
                best = i;
                bestLevel = level;
                ties = 0;
            } else if (level == bestLevel) {
                ties++;
            }
        }
        return ties ? -1 : best;
    }
};

// Three entries of 14 rows make 42. The box adds 20 on every side, so around the centre row 240 it
// runs from 240 - 21 - 20 = 199 to 240 + 21 + 20 = 281.
TEST_F(MenuTest, GeometryOfThreeTopics) {
    ThreeTopics();
    EXPECT_EQ(3, g_menu.topicCount);
    EXPECT_EQ(42, g_menu.menuHeight);
    EXPECT_GT(g_menu.menuTextWidth, 0);
    const MenuBox box = MenuBoxRect();
    EXPECT_EQ(199, box.y1);
    EXPECT_EQ(281, box.y2);
    EXPECT_EQ(320 - g_menu.menuTextWidth / 2 - 20, box.x1);
}

// Entries start at row 219 and are 14 apart, and each includes its lower bound. Row 233 thus
// belongs to entries 0 and 1, and the upper one wins; row 261 is the last that hits.
TEST_F(MenuTest, HitTestBoundsAreInclusiveAndTheUpperEntryWins) {
    ThreeTopics();
    const MenuBox box = MenuBoxRect();
    const struct {
        int x, y, entry;
    } cases[] = {
        {320, 218, -1},   {320, 219, 0},         {320, 232, 0},         {320, 233, 0},  {320, 234, 1},
        {320, 247, 1},    {320, 248, 2},         {320, 261, 2},         {320, 262, -1}, {box.x1, 225, 0},
        {box.x2, 225, 0}, {box.x1 - 1, 225, -1}, {box.x2 + 1, 225, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.entry, MenuHitTest(c.x, c.y)) << c.x << "," << c.y;
}

TEST_F(MenuTest, TopicLineCountsTopicLinesOnly) {
    ThreeTopics();
    EXPECT_EQ(0, TopicLine(0));
    EXPECT_EQ(2, TopicLine(1));
    EXPECT_EQ(4, TopicLine(2));
}

TEST_F(MenuTest, WithoutTopicsTheBoxIs40SquareAndNothingHits) {
    AddLine("!menu", "x", "320");
    PrepareMenu(g_app.screenBuf.data());
    EXPECT_EQ(0, g_menu.topicCount);
    const MenuBox box = MenuBoxRect();
    EXPECT_EQ(40, box.x2 - box.x1);
    EXPECT_EQ(40, box.y2 - box.y1);
    EXPECT_EQ(-1, MenuHitTest(320, 240));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(0, TopicLine(0));
    EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStderr().find("menu-index not found!"));
}

TEST_F(MenuTest, AreaColourOperations) {
    std::vector<uint32_t> target(4 * 3, 0x80C020);
    // Blending averages per channel: 0x80 and 0x40 give 0x60, 0xC0 and 0xFF give 0xDF. The area is
    // clipped to the target and its right and lower ends are exclusive, so only pixels 0 and 1
    // change.
    BlendAreaColor(target.data(), 4, 3, -5, -5, 2, 1, 0x40, 0xFF, 0x00);
    EXPECT_EQ(0x60DF10u, target[0]);
    EXPECT_EQ(0x60DF10u, target[1]);
    EXPECT_EQ(0x80C020u, target[2]);
    // Pixel 11 is column 3, row 2. Each channel stops at its limit: 0x80 - 0x90 gives 0 here, and
    // 0x80 + 0x90 gives 0xFF below.
    DarkenArea(target.data(), 4, 3, 3, 2, 9, 9, 0x90, 0x10, 0x10);
    EXPECT_EQ(0x00B010u, target[11]);
    BrightenArea(target.data(), 4, 3, 1, 1, 3, 2, 0x90, 0x10, 0x10);
    EXPECT_EQ(0xFFD030u, target[5]);
    EXPECT_EQ(0x80C020u, target[7]);
    BrightenArea(target.data(), 4, 3, 0, 0, 0, 1, 9, 9, 9);  // empty: nothing
    EXPECT_EQ(0x60DF10u, target[0]);
    ::testing::internal::CaptureStderr();
    // Unlike the two others, BrightenArea does not clip: x2 equal to the width is already refused
    // with an error.
    BrightenArea(target.data(), 4, 3, 0, 0, 4, 1, 1, 1, 1);
    EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStderr().find(
                                     "bad coords in bright area: w=4, h=3, x1=0,y1=0, x2=4,y2=1"));
}

TEST_F(MenuTest, RestingPointerDoesNotOverrideKeysButMovingDoes) {
    ThreeTopics();
    g_display.redrawRequested = 1;
    vtest::FrameDriver driver;
    // ShownSelection cannot return -3, so a check whose callback never ran fails.
    int seen[5] = {-3, -3, -3, -3, -3};
    driver.At(1, [] { vtest::MoveMouse(320, 400); });  // where it was: below the entries
    driver.At(2, [] { vtest::MoveMouse(320, 255); });  // entry 2
    driver.At(5, [&] {
        seen[0] = ShownSelection();
        // Key 38 moves up from 2 to 1. The pointer still rests on entry 2 and must not pull the
        // selection back until it moves by a pixel at frame 10.
        vtest::PressKey(38);
    });
    driver.At(8, [&] { seen[1] = ShownSelection(); });
    driver.At(10, [&] { vtest::MoveMouse(321, 255); });
    driver.At(13, [&] {
        seen[2] = ShownSelection();
        vtest::PressKey(27);
    });
    RunMenu();
    EXPECT_EQ(2, seen[0]);
    EXPECT_EQ(1, seen[1]);
    EXPECT_EQ(2, seen[2]);
}

TEST_F(MenuTest, APointerRestingWhereItWasAtStartPicksNothing) {
    // A new full screen shows the menu under a pointer that has not moved: its first
    // report, over entry 2, must not decide what Enter opens.
    ThreeTopics();
    g_display.redrawRequested = 1;
    vtest::FrameDriver driver;
    int seen[2] = {-3, -3};
    driver.At(2, [] { vtest::MoveMouse(320, 255); });
    driver.At(5, [&] { seen[0] = ShownSelection(); });
    // One row further is a real move within entry 2, rows 248 to 261, so now the pointer selects.
    driver.At(7, [] { vtest::MoveMouse(320, 256); });
    driver.At(10, [&] {
        seen[1] = ShownSelection();
        vtest::PressKey(27);
    });
    RunMenu();
    EXPECT_EQ(0, seen[0]);
    EXPECT_EQ(2, seen[1]);
}

TEST_F(MenuTest, TheWheelMovesTheSelection) {
    ThreeTopics();
    g_display.redrawRequested = 1;
    vtest::FrameDriver driver;
    int seen[3] = {-3, -3, -3};
    // Positive turns go down the list: 0 + 2 is entry 2, five more stay there, and one back gives
    // 1.
    driver.At(2, [] { vtest::TurnWheel(2); });
    driver.At(5, [&] {
        seen[0] = ShownSelection();
        vtest::TurnWheel(5);  // past the last entry it stays there
    });
    driver.At(8, [&] {
        seen[1] = ShownSelection();
        vtest::TurnWheel(-1);
    });
    driver.At(11, [&] {
        seen[2] = ShownSelection();
        vtest::PressKey(27);
    });
    RunMenu();
    EXPECT_EQ(2, seen[0]);
    EXPECT_EQ(2, seen[1]);
    EXPECT_EQ(1, seen[2]);
}

TEST_F(MenuTest, UpAtTheTopAndDownAtTheEndOnlyRedraw) {
    ThreeTopics();
    g_display.redrawRequested = 1;
    vtest::FrameDriver driver;
    int shown[4] = {};
    int selection[4] = {};
    driver.At(3, [&] {
        shown[0] = vtest::ShownFrameCount();
        vtest::PressKey(38);
    });
    driver.At(5, [&] {
        shown[1] = vtest::ShownFrameCount();
        selection[1] = ShownSelection();
        // Both presses fall in the same frame and share one redraw, so the four presses of key 40
        // add three frames to the count, the last of them with the selection already at the end.
        vtest::PressKey(40);
        vtest::PressKey(40);
    });
    driver.At(7, [&] { vtest::PressKey(40); });
    driver.At(9, [&] { vtest::PressKey(40); });
    driver.At(11, [&] {
        shown[2] = vtest::ShownFrameCount();
        selection[2] = ShownSelection();
        vtest::PressKey(27);
    });
    RunMenu();
    EXPECT_EQ(shown[0] + 1, shown[1]);
    EXPECT_EQ(0, selection[1]);
    EXPECT_EQ(shown[1] + 3, shown[2]);
    EXPECT_EQ(2, selection[2]);
    // Leaving keeps the last menu picture for the outro.
    EXPECT_EQ(g_app.screenBuf, g_app.pageBuf);
}

TEST_F(MenuTest, TheShownMenuIsInWordsWithItsSelection) {
    // The configuration holds the accented letter as the single byte E9, and ScreenWords returns
    // it as the UTF-8 pair C3 A9.
    AddLine("topic", "a", "Caf\xe9");
    AddLine("a", "a.aua", "A article");
    AddLine("topic", "b", "News");
    AddLine("b", "b.aua", "B article");
    PrepareMenu(g_app.screenBuf.data());
    vtest::FrameDriver driver;
    std::string first, moved;
    driver.At(3, [&] {
        first = ScreenWords();
        vtest::PressKey(40);
    });
    driver.At(6, [&] {
        moved = ScreenWords();
        vtest::PressKey(27);
    });
    RunMenu();
    EXPECT_EQ("Topics:\nCaf\xc3\xa9 (selected)\nNews", first);
    EXPECT_EQ("Topics:\nCaf\xc3\xa9\nNews (selected)", moved);
}

TEST_F(MenuTest, IdleMenuPresentsNothing) {
    ThreeTopics();
    g_display.redrawRequested = 1;
    vtest::FrameDriver driver;
    int shown[2] = {};
    driver.At(3, [&] { shown[0] = vtest::ShownFrameCount(); });
    driver.At(40, [&] {
        shown[1] = vtest::ShownFrameCount();
        vtest::PressKey(27);
    });
    RunMenu();
    EXPECT_EQ(shown[0], shown[1]);
}

TEST_F(MenuTest, TheFirstFrameIsDrawnWithoutAnyInput) {
    ThreeTopics();
    g_display.redrawRequested = 0;
    // Wipes whatever PrepareMenu left in the buffer, so the band found by ShownSelection must come
    // from RunMenu's own first frame.
    std::fill(g_app.screenBuf.begin(), g_app.screenBuf.end(), 0u);
    const int before = vtest::ShownFrameCount();
    vtest::FrameDriver driver;
    int shown = 0, selection = -3;
    driver.At(1, [&] {
        shown = vtest::ShownFrameCount();
        selection = ShownSelection();
        vtest::PressKey(27);
    });
    RunMenu();
    EXPECT_EQ(before + 1, shown);
    EXPECT_EQ(0, selection);
}

TEST_F(MenuTest, AMenuOutsideTheScreenIsOneFatalErrorThatEndsTheLoop) {
    ThreeTopics();
    g_settings.menuX = -100000;
    vtest::FrameDriver driver(20, 50);
    ::testing::internal::CaptureStderr();
    RunMenu();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Three of the bright areas leave the screen; the reader hears of it once.
    size_t count = 0;
    for (size_t at = err.find("bad coords"); at != std::string::npos; at = err.find("bad coords", at + 1))
        count++;
    EXPECT_EQ(1u, count) << err;
    EXPECT_EQ(0u, err.rfind("Vork error: EXCEPTION: 'bad coords in bright area: w=640, h=480, x1=", 0))
        << err;
    EXPECT_EQ(1, g_app.fatalErrorShown);
    EXPECT_EQ(1, g_app.windowClosed);
    // No key ends this run: the fatal error sets windowClosed, and RunMenu has to leave because of
    // it within a few frames.
    EXPECT_LT(driver.Frames(), 5);
}

TEST_F(MenuTest, HugeConfigurationNumbersStayOffTheScreenWithoutOverflowing) {
    // Run under the sanitizers, this is the test of the sums with the menu's and clock's
    // positions: they are taken as the reader reads vork.cfg.
    AddLine("!menu", "x", "2147483647");
    AddLine("!menu", "y", "-2147483648");
    AddLine("!clock", "x", "2147483647");
    AddLine("!clock", "y", "2147483647");
    ThreeTopics();
    // The extreme values reach g_settings through the same parsing as a real configuration; half
    // widths and margins added to them would not fit an int.
    ApplyConfig();
    EXPECT_EQ(-1, MenuHitTest(2147483647, 0));
    EXPECT_EQ(-1, MenuHitTest(320, 240));
    const std::vector<uint32_t> before = g_app.screenBuf;
    DrawClock(g_app.screenBuf.data(), 640, 480, g_settings.clockX, g_settings.clockY);
    EXPECT_EQ(before, g_app.screenBuf);
    ::testing::internal::CaptureStderr();
    DrawMenu(g_app.screenBuf.data(), 0);
    EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStderr().find("bad coords in bright area"));
}

TEST_F(MenuTest, AMessageKeepsTheMenuRedrawingForItsLife) {
    ThreeTopics();
    g_display.redrawRequested = 1;
    vtest::FrameDriver driver;
    int shown[3] = {};
    driver.At(3, [&] {
        ShowMessage(MESSAGE_TEXT, "Now playing:", "Song");
        shown[0] = vtest::ShownFrameCount();
    });
    driver.At(103, [&] { shown[1] = vtest::ShownFrameCount(); });
    driver.At(200, [&] {
        shown[2] = vtest::ShownFrameCount();
        vtest::PressKey(27);
    });
    RunMenu();
    // One frame per tick while the message lives (150 ticks and the one that ends it).
    EXPECT_EQ(shown[0] + 100, shown[1]);
    EXPECT_EQ(shown[0] + 152, shown[2]);
}

TEST_F(MenuTest, EnterIsClearedBeforeTheViewerStarts) {
    ThreeTopics();
    g_display.redrawRequested = 1;
    vtest::FrameDriver driver;
    unsigned keyInViewer = 99;
    int article = -1;
    driver.At(3, [] { vtest::PressKey(13); });
    // One frame after the press the viewer is already running. An Enter still held in lastKey
    // would reach it as its own input.
    driver.At(4, [&] {
        keyInViewer = g_input.lastKey;
        article = g_viewer.shownArticle;
    });
    driver.At(40, [] { vtest::PressKey(27); });
    driver.At(45, [] { vtest::PressKey(27); });
    RunMenu();
    EXPECT_EQ(0u, keyInViewer);
    EXPECT_EQ(0, article);
    EXPECT_EQ(0, g_app.windowClosed);
}

TEST_F(MenuTest, ClickOpensTheTopicUnderThePointer) {
    ThreeTopics();
    g_display.redrawRequested = 1;
    vtest::FrameDriver driver;
    int fading = 0;
    driver.At(2, [] { vtest::ClickLeft(5, 5); });  // outside: only cleared
    driver.At(4, [&] {
        fading = g_viewer.fading;
        // Row 250 lies in entry 2, topic c, whose two pages are checked below.
        vtest::ClickLeft(320, 250);
    });
    driver.At(50, [] { vtest::PressKey(27); });
    driver.At(55, [] { vtest::PressKey(27); });
    RunMenu();
    EXPECT_EQ(0, fading);
    EXPECT_EQ(1, g_viewer.soundsPlayed[3]);
    EXPECT_EQ(0, g_viewer.shownArticle);
    EXPECT_EQ(2, g_viewer.pageCount);  // topic c
    EXPECT_EQ(-1, g_input.clickX);
}

}  // namespace
