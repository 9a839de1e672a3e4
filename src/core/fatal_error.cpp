#include "core/fatal_error.h"

#include <cstdio>

#include "core/app_state.h"
#include "data/code_pages.h"
#include "display/main_window.h"
#include "platform/message_box.h"

void FatalError(const char* text) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "EXCEPTION: '%s'\n", text ? text : "");
    ShowErrorAndClose(buffer);
}

void ShowErrorAndClose(const char* text) {
    ReleaseDisplay();
    // Drawing code may report the same fault several times before the loops see the
    // closed window; the reader is told once.
    if (text && !g_app.fatalErrorShown) {
        ShowReaderMessage("Vork error", text);
        g_app.fatalErrorShown = 1;
    }
    g_display.stopped = 1;
    DestroyMainWindow();
}

void ShowReaderMessage(const char* caption, const char* text) {
    ShowMessageBox(Utf8OfMixedText(caption).c_str(), Utf8OfMixedText(text).c_str());
}
