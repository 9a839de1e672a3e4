// A frame shown on a real display for a person (or a screenshot) to look at. Runs only
// with VORK_VISUAL_CHECK=<milliseconds> and a display, e.g. under xvfb-run with
// SDL_VIDEODRIVER=x11; the ordinary suite skips it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/app_state.h"
#include "core/input.h"
#include "display/main_window.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {

TEST(VisualCheck, TestFrameInAWindow) {
    const char* ms = std::getenv("VORK_VISUAL_CHECK");
    if (!ms || !*ms) GTEST_SKIP() << "set VORK_VISUAL_CHECK to show the frame";
    const char* depth = std::getenv("VORK_VISUAL_DEPTH");
    const char* full = std::getenv("VORK_VISUAL_FULLSCREEN");
    ASSERT_TRUE(OpenDisplay(640, 480, depth ? std::atoi(depth) : 32, full ? 0 : 1, "Vork"));
    // Colour bars, a grey ramp and a one-pixel border: scaling, channel order and depth show at a glance.
    std::vector<uint32_t> frame(640 * 480);
    const uint32_t bars[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            uint32_t p = y < 320 ? bars[x / 80] : static_cast<uint32_t>(x * 256 / 640) * 0x010101;
            if (x == 0 || y == 0 || x == 639 || y == 479) p = 0xFF8000;
            frame[y * 640 + x] = p;
        }
    }
    uint64_t until = ClockMilliseconds() + static_cast<uint64_t>(std::atoi(ms));
    while (ClockMilliseconds() < until && !g_app.windowClosed) {
        PumpMessages();
        PresentFrame(frame.data(), 640 * 480);
        WaitForEvent(20);
    }
    DestroyMainWindow();
    VideoStop();
}

}  // namespace
