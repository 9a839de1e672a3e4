// Message boxes: shown as a real box when there is a display, always also on stderr.
// Caption and text are UTF-8, as SDL, the browser page and the Windows box take them.
#pragma once

// Blocks until the box is answered; never blocks without a display.
void ShowMessageBox(const char* caption, const char* text);
// 1 when no box can be shown: a dummy video driver or no display to talk to.
int IsHeadless();
