/*
 * Shows the configured picture in a window of its own and draws a progress bar over its bottom
 * rows. All functions share g_splash: ShowSplash fills it, SetSplashProgress redraws from it and
 * CloseSplash resets it. The configuration must be read before ShowSplash, which takes the
 * picture's name from it.
 */
#include "app/splash.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/config.h"
#include "core/fatal_error.h"
#include "core/input.h"
#include "data/image.h"
#include "platform/aux_window.h"
#include "platform/events.h"

namespace {

constexpr int kBarHeight = 3;
constexpr uint32_t kBarColour = 0xE0E0E0;
constexpr uint32_t kBarTrack = 0x202020;

struct Splash {
    AuxWindow* window = nullptr;
    std::vector<uint32_t> picture;  // the loaded picture, kept for redraws
    std::vector<uint32_t> shown;    // picture with the progress bar
    int width = 0, height = 0;
    int progress = 0;  // pixels of the bar filled
};

Splash g_splash;

// Starts from the clean picture each time, so no earlier bar remains. Callers check first that a
// window exists.
void ComposeAndShow() {
    Splash& s = g_splash;
    s.shown = s.picture;
    // A picture lower than the bar gets a bar of its own height, as rows must not start below 0.
    int barTop = std::max(0, s.height - kBarHeight);
    for (int y = barTop; y < s.height; ++y) {
        uint32_t* row = s.shown.data() + static_cast<size_t>(y) * s.width;
        for (int x = 0; x < s.width; ++x) row[x] = x < s.progress ? kBarColour : kBarTrack;
    }
    AuxWindowShow(s.window, s.shown.data());
}

}  // namespace

int ShowSplash() {
    ImagePtr image;
    ImageError why;
    if (g_config.splashFile[0]) image = LoadImage(g_config.splashFile, &why);
    if (!image && why.kind == IMAGE_REFUSED) {
        std::string text = std::string("Splash pic '") + g_config.splashFile + "' " + why.text + "!";
        FatalError(text.c_str());
        return 0;
    }
    if (!image || image->width <= 0 || image->height <= 0) {
        // The reader's words, then what they are about.
        std::string text = "No splash pic defined in vork.cfg or file not found!\n";
        if (!g_config.splashFile[0])
            text += "vork.cfg has no line '!splash file NAME'.";
        else if (image)
            text += std::string("'") + g_config.splashFile + "' holds no picture.";
        else
            text += std::string("'") + g_config.splashFile + "' (!splash file) " + why.text + ".";
        FatalError(text.c_str());
        return 0;
    }
    Splash& s = g_splash;
    s.width = image->width;
    s.height = image->height;
    s.picture = std::move(image->pixels);
    s.progress = 0;
    // Without a display (tests, scripts) the picture is kept but no window is opened.
    s.window = DisplayAvailable() ? AuxWindowCreate("", s.width, s.height, 1) : nullptr;
    if (s.window) ComposeAndShow();
    return 1;
}

void CloseSplash() {
    Splash& s = g_splash;
    if (s.window) AuxWindowDestroy(s.window);
    // Frees both pixel copies and zeroes the width, which makes later progress calls return early.
    s = Splash{};
}

void SetSplashProgress(int done, int total) {
    Splash& s = g_splash;
    if (total <= 0 || s.width <= 0) return;
    // Multiplied in 64 bits before dividing: width 640 at step 3 of 9 gives 1920 / 9 = 213 pixels.
    int filled = static_cast<int>(static_cast<long long>(s.width) * std::clamp(done, 0, total) / total);
    // Steps too small to move the bar by a pixel cost no redraw.
    if (filled == s.progress) return;
    s.progress = filled;
    if (s.window) ComposeAndShow();
}

int SplashShown() {
    // Goes by the picture's width, so it is also 1 when no display let a window open.
    return g_splash.width > 0 ? 1 : 0;
}

void WaitOutSplash(int startTicks) {
    // 50 ticks make a second: a pause of 3 waits until 150 ticks after startTicks.
    while (TicksSince(startTicks) < 50 * g_config.splashPause && !g_app.windowClosed) {
        PumpMessages();
        WaitForEvent(20);  // nothing to do but keep the window drawn
    }
}
