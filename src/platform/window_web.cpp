// The main window in the browser: the canvas stays 640 x 480, and the page scales it and
// puts it in full screen (the Fullscreen API, which it asks for on the element it styles).
#include "platform/video_state.h"
#include "platform/web_page_contract.h"
#include "platform/window.h"

int DisplayReachable(std::string*) {
    return 1;
}

int DesktopUsableSize(int* width, int* height) {
    *width = *height = 0;
    return 0;
}

int OpenMainWindow(const char* title, const SDL_Rect&, int x, int y, int width, int height, int fullscreen) {
    VideoState& v = Video();
    v.window = SDL_CreateWindow(title, x, y, width, height, SDL_WINDOW_SHOWN);
    // Browsers allow full screen only shortly after a key or click (the setup dialog's
    // Start); without one the page waits for the reader's next.
    if (v.window && fullscreen) PageSetFullscreen(1);
    return v.window ? 1 : 0;
}

int WindowIsFullscreen() {
    return Video().window && PageIsFullscreen();
}

int WindowSetFullscreen(int fullscreen) {
    if (!Video().window) return 0;
    PageSetFullscreen(fullscreen);
    return 1;
}

void FrameShown() {
    // The page keeps the time of each frame on the canvas (its start-up figures).
    PageFrameShown();
}

int WindowsHavePlaces() {
    return 0;
}

// The page scales the canvas to the screen itself: the small windows draw at their size.
int SmallWindowScale() {
    return 1;
}
