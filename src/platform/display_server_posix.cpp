// Linux and the BSDs: windows need an X11 or Wayland server, named by the environment.
#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/platform_seam.h"

int DisplayServerNamed() {
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland) ? 1 : 0;
}

int DisplayServerAnswers(std::string* problem) {
    if (!DisplayServerNamed()) {
        *problem = "neither an X11 (DISPLAY) nor a Wayland (WAYLAND_DISPLAY) desktop was found";
        return 0;
    }
    // SDL would take its off-screen driver when no named server answers, and the reader
    // would then run where nobody sees it, waiting for keys that never come.
    int answers = 0;
    if (SDL_VideoInit(nullptr) == 0) {
        const char* driver = SDL_GetCurrentVideoDriver();
        answers = driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
        SDL_VideoQuit();
    }
    if (answers) return 1;
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = SDL_getenv(variable);
        if (!value || !*value) continue;
        if (!named.empty()) named += " nor ";
        named += std::string("'") + value + "' (" + variable + ")";
    }
    *problem = "the display " + named + " does not answer";
    return 0;
}
