#include "platform/open_url.h"

#include <SDL.h>

namespace {

int SystemOpenUrl(const char* target) {
    return SDL_OpenURL(target) == 0 ? 1 : 0;
}

OpenUrlHandler g_handler = SystemOpenUrl;

}  // namespace

int OpenUrl(const char* target) {
    if (!target || !target[0]) return 0;
    return g_handler(target);
}

void SetOpenUrlHandler(OpenUrlHandler handler) {
    g_handler = handler ? handler : SystemOpenUrl;
}
