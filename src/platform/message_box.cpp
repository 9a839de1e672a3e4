// Every message goes to stderr first; the box itself is each platform's (message_box_desktop.cpp,
// message_box_web.cpp).
#include "platform/message_box.h"

#include <cstdio>
#include <cstring>

#include "platform/platform_seam.h"

void ShowMessageBox(const char* caption, const char* text) {
    if (!caption) caption = "";
    if (!text) text = "";
    size_t len = std::strlen(text);
    std::fprintf(stderr, "%s: %s%s", caption, text, len && text[len - 1] == '\n' ? "" : "\n");
    std::fflush(stderr);
    if (IsHeadless()) return;
    ShowSystemMessageBox(caption, text);
}
