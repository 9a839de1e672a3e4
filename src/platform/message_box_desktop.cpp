// Message boxes on the desktop: SDL's own, unless there is nobody to see one.
#include <SDL.h>

#include "platform/message_box.h"
#include "platform/platform_seam.h"

int IsHeadless() {
    const char* driver =
        SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0))
        return 1;
    return DisplayServerNamed() ? 0 : 1;
}

void ShowSystemMessageBox(const char* caption, const char* text) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}
