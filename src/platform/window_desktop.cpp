// The main window on the desktop, where SDL's window takes the system's full screen and
// the usable part of the desktop is known.
#include <algorithm>
#include <cstdlib>

#include "platform/platform_seam.h"
#include "platform/video_state.h"
#include "platform/window.h"
#include "platform/window_icon.h"

int DisplayReachable(std::string* problem) {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return 1;
    std::string why;
    if (DisplayServerAnswers(&why)) return 1;
    if (problem) *problem = why;
    return 0;
}

int DesktopUsableSize(int* width, int* height) {
    *width = *height = 0;
    SDL_Rect area;
    if (!Video().started || SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) return 0;
    *width = area.w;
    *height = area.h;
    return 1;
}

int OpenMainWindow(const char* title, const SDL_Rect& desk, int x, int y, int width, int height,
                   int fullscreen) {
    VideoState& v = Video();
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
    if (fullscreen) {
        // Covering the desktop already keeps it whole where no window manager honours the request.
        x = desk.x;
        y = desk.y;
        width = desk.w;
        height = desk.h;
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    v.window = SDL_CreateWindow(title, x, y, width, height, flags);
    if (!v.window) return 0;
    ApplyProgramIcon(v.window);
    SDL_SetWindowMinimumSize(v.window, 1, 1);
    return 1;
}

int WindowIsFullscreen() {
    SDL_Window* w = Video().window;
    return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) ? 1 : 0;
}

int WindowSetFullscreen(int fullscreen) {
    VideoState& v = Video();
    if (!v.window) return 0;
    if (fullscreen && !(SDL_GetWindowFlags(v.window) & SDL_WINDOW_FULLSCREEN)) {
        // Back from full screen, the window comes back as it was: maximized, or at the size
        // and place it had.
        v.wasMaximized = (SDL_GetWindowFlags(v.window) & SDL_WINDOW_MAXIMIZED) ? 1 : 0;
        // A maximized window returns to the place noted while it was last normal.
        if (!v.wasMaximized || !v.placeKnown) {
            SDL_GetWindowSize(v.window, &v.windowWidth, &v.windowHeight);
            SDL_GetWindowPosition(v.window, &v.windowX, &v.windowY);
            v.placeKnown = 1;
        }
        if (SDL_GetWindowBordersSize(v.window, &v.frameTop, &v.frameLeft, nullptr, nullptr) != 0)
            v.frameTop = v.frameLeft = 0;
    }
    if (fullscreen) {
        // Without a window manager nobody answers the full-screen request and the window
        // keeps its size while SDL draws for the desktop's: cover the desktop first.
        SDL_Rect desk;
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(v.window), &desk) == 0) {
            SDL_SetWindowPosition(v.window, desk.x, desk.y);
            SDL_SetWindowSize(v.window, desk.w, desk.h);
        }
    }
    if (SDL_SetWindowFullscreen(v.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return 0;
    if (!fullscreen && v.windowWidth > 0 && v.windowHeight > 0) {
        SDL_SetWindowSize(v.window, v.windowWidth, v.windowHeight);
        if (v.placeKnown) {
            // Just out of full screen the window has no frame yet, so SDL cannot allow for
            // it: place the frame where it stood, or the window lands a frame's width off.
            int top = 0, left = 0;
            const bool framed = SDL_GetWindowBordersSize(v.window, &top, &left, nullptr, nullptr) == 0 &&
                                (top > 0 || left > 0);
            SDL_SetWindowPosition(v.window, v.windowX - (framed ? 0 : v.frameLeft),
                                  v.windowY - (framed ? 0 : v.frameTop));
        } else {
            SDL_SetWindowPosition(v.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
        if (v.wasMaximized) SDL_MaximizeWindow(v.window);
        v.wasMaximized = 0;
    }
    return 1;
}

void FrameShown() {}

int WindowsHavePlaces() {
    return 1;
}

// How many window pixels one picture pixel of a small window takes: what the desktop asks
// for (GDK_SCALE, as GTK programs take it), else what its density or size suggests, so
// that the dialog keeps its size to the eye on a 4K screen.
int SmallWindowScale() {
    if (const char* gdk = SDL_getenv("GDK_SCALE")) {
        const int asked = std::atoi(gdk);
        if (asked >= 1) return std::min(asked, 4);
    }
    int scale = 1;
    float dpi = 0;
    if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi >= 144)
        scale = static_cast<int>(dpi / 96 + 0.5f);
    SDL_Rect desk;
    if (SDL_GetDisplayBounds(0, &desk) == 0 && desk.h >= 2000) scale = std::max(scale, desk.h / 1080);
    return std::clamp(scale, 1, 4);
}
