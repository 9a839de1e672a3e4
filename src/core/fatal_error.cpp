#include "core/fatal_error.h"

#include <cstdio>

#include "display/main_window.h"
#include "platform/message_box.h"

void FatalError(const char* text) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "EXCEPTION: '%s'\n", text ? text : "");
    ShowErrorAndClose(buffer);
}

void ShowErrorAndClose(const char* text) {
    ReleaseDisplay();
    if (text) ShowMessageBox("Vork error", text);
    g_display.stopped = 1;
    DestroyMainWindow();
}
