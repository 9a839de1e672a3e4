// The checks every platform shares before a target is handed on (open_url_desktop.cpp,
// open_url_web.cpp).
#include "platform/open_url.h"

#include "platform/platform_seam.h"
#include "platform/test_seams.h"

int OpenUrl(const char* target) {
    if (!target || !target[0]) return 0;
    // The desktop's opener takes its argument list from us: a target that starts with a
    // dash would be read as one of its options, so such a target opens nothing.
    if (target[0] == '-') return 0;
    int accepted = 0;
    if (OpenUrlTaken(target, &accepted)) return accepted;
    return SystemOpenUrl(target);
}
