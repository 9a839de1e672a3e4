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
    // The desktop's opener takes its argument list from us: a target that starts with a
    // dash would be read as one of its options, so such a target opens nothing.
    if (target[0] == '-') return 0;
    return g_handler(target);
}

void SetOpenUrlHandler(OpenUrlHandler handler) {
    g_handler = handler ? handler : SystemOpenUrl;
}
