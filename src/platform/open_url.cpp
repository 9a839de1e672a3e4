#include "platform/open_url.h"

#include <SDL.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

EM_JS(int, PageOpenUrl, (const char* target), {
    const w = window.open(UTF8ToString(target), "_blank", "noopener,noreferrer");
    if (Module.vorkLinkOpened) Module.vorkLinkOpened(UTF8ToString(target));
    return 1;
});
#endif

namespace {

int SystemOpenUrl(const char* target) {
#if defined(__EMSCRIPTEN__)
    return PageOpenUrl(target);
#else
    return SDL_OpenURL(target) == 0 ? 1 : 0;
#endif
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
