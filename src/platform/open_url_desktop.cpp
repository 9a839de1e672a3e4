// Links on the desktop: SDL hands the target to the system's opener, never through a shell.
#include <SDL.h>

#include "platform/platform_seam.h"

int SystemOpenUrl(const char* target) {
    return SDL_OpenURL(target) == 0 ? 1 : 0;
}
