// Linux and the BSDs: windows need an X11 or Wayland server, named by the environment.
#include <SDL.h>

#include "platform/platform_seam.h"

int DisplayServerNamed() {
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland) ? 1 : 0;
}
