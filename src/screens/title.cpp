/*
 * Shows the title picture as three timed loops: a fade from black, a pause and a cross-fade to the
 * menu. The menu is drawn into screenBuf beforehand, so the last fade has its target ready, and
 * the frames are blended in workBuf. A key or click ends just the loop it arrives in, while a quit
 * request leaves the function at once.
 */
#include "screens/title.h"

#include <algorithm>
#include <string>

#include "core/app_state.h"
#include "core/config.h"
#include "core/fatal_error.h"
#include "core/input.h"
#include "data/image.h"
#include "display/main_window.h"
#include "display/pixels.h"
#include "screens/clock.h"
#include "screens/idle.h"
#include "screens/menu.h"

namespace {

bool QuitRequested() {
    return g_app.windowClosed || g_app.exitRequested;
}

// Consumes a pending key or click; true when there was one.
bool TakeInput() {
    if (g_input.lastKey == 0 && g_input.clickX == -1) return false;
    g_input.lastKey = 0;
    g_input.clickX = -1;
    g_input.clickY = -1;
    return true;
}

}  // namespace

// The factor 5.12 is 256 / 50, so a fade is complete after 50 ticks per second of its length: 25
// ticks into a 2-second fade give 25 * 5.12 / 2 = 64.
int FadeLevel(int ticks, float seconds) {
    if (seconds <= 0) return 256;
    // A tiny fade time gives a level far beyond any int; it is simply done.
    const double level = ticks * 5.12 / seconds;
    if (!(level < 256)) return 256;
    return level > 0 ? static_cast<int>(level) : 0;
}

void RunTitle() {
    if (!g_settings.titleFile[0] || g_settings.titlePause == 0) return;
    ImagePtr title = LoadImage(g_settings.titleFile);
    if (!title || title->pixels.empty()) return;
    const int w = g_app.screenWidth, h = g_app.screenHeight;
    const int count = w * h;
    // The blends and copies below run over w * h pixels of both buffers, so another size cannot be
    // used.
    if (title->width != w || title->height != h) {
        const std::string text = "Illegal width/height in titlepic!\n'" + std::string(g_settings.titleFile) +
                                 "' is " + std::to_string(title->width) + " x " +
                                 std::to_string(title->height) + "; the title picture must be " +
                                 std::to_string(w) + " x " + std::to_string(h) + ".";
        FatalError(text.c_str());
        return;
    }
    const uint32_t* picture = title->pixels.data();
    uint32_t* work = g_app.workBuf.data();
    uint32_t* screen = g_app.screenBuf.data();

    RequestCursor(CURSOR_CODE_ARROW);
    DrawMenuBackground(screen);
    DrawMenu(screen, 0);
    DrawClock(screen, w, h, g_settings.clockX, g_settings.clockY);

    std::fill(g_app.workBuf.begin(), g_app.workBuf.end(), 0u);
    PresentFrame(work, count);

    const int t0 = GetTicks();
    int level = 0;
    while (level < 256) {
        std::fill(g_app.workBuf.begin(), g_app.workBuf.end(), 0u);
        CrossFadeBuffers(work, picture, 255 - level, count);
        PresentFrame(work, count);
        level = FadeLevel(GetTicks() - t0, g_settings.xfadeTime);
        PumpMessages();
        if (QuitRequested()) return;
        if (TakeInput()) break;
        if (level < 256) WaitIdle();
    }
    // The display keeps the last frame for redraws; the picture itself dies with this
    // function, so a copy of it is shown.
    std::copy(title->pixels.begin(), title->pixels.end(), g_app.workBuf.begin());
    PresentFrame(work, count);

    // Counted from t0, so the pause includes the fade-in: with titlePause 4 and a fade of 1
    // second, the picture stands for about 150 of the 200 ticks.
    while (GetTicks() - t0 < g_settings.titlePause * 50) {
        PumpMessages();
        if (QuitRequested()) return;
        if (TakeInput()) break;
        WaitIdle();
    }

    const int t1 = GetTicks();
    level = 0;
    for (;;) {
        // The blend overwrites workBuf, so the menu is copied in again before the next step.
        std::copy(g_app.screenBuf.begin(), g_app.screenBuf.end(), g_app.workBuf.begin());
        CrossFadeBuffers(work, picture, level, count);
        PresentFrame(work, count);
        level = FadeLevel(GetTicks() - t1, g_settings.xfadeTime);
        PumpMessages();
        if (QuitRequested() || TakeInput() || level >= 256) return;
        WaitIdle();
    }
}
