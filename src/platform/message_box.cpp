#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

int IsHeadless() {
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
    std::fprintf(stderr, "%s: %s%s", caption, text, len && text[len - 1] == '\n' ? "" : "\n");
    std::fflush(stderr);
    if (IsHeadless()) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}
