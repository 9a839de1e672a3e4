/*
 * Reports a message on stderr and then, unless IsHeadless says that no box can appear, in a box
 * drawn by SDL or by the web page.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// The page draws the box as a dialog of its own (web/vork-page.js).
EM_JS(void, PageMessageBox, (const char* caption, const char* text), {
    if (Module.vorkMessageBox) Module.vorkMessageBox(UTF8ToString(caption), UTF8ToString(text));
});
#endif

int IsHeadless() {
#if defined(__EMSCRIPTEN__)
    return 0;
#endif
    // Once video is initialised the driver in use decides; before that the environment variable is
    // all there is to go by.
    const char* driver =
        SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0))
        return 1;
#if defined(__unix__) && !defined(__APPLE__) && !defined(__ANDROID__)
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return 1;
#endif
    return 0;
}

void ShowMessageBox(const char* caption, const char* text) {
    if (!caption) caption = "";
    if (!text) text = "";
    size_t len = std::strlen(text);
    // Written and flushed first, because the box can hold the program here until it is answered.
    // The length test keeps an empty text from being read before its start.
    std::fprintf(stderr, "%s: %s%s", caption, text, len && text[len - 1] == '\n' ? "" : "\n");
    std::fflush(stderr);
    if (IsHeadless()) return;
#if defined(__EMSCRIPTEN__)
    PageMessageBox(caption, text);
    return;
#endif
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}
