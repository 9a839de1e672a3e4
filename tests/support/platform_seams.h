// What the test programs set at the platform's seams (src/platform/test_seams.h), whose answers
// platform_seams.cpp gives in place of the shipped programs' plain ones.
#pragma once

#include <vector>

#include "platform/test_seams.h"
#include "platform/window.h"

// Every seam back to the system's own answers (as the shipped programs have them).
void ResetPlatformSeams();
// The step (VIDEO_STEP_*) fails as if the system refused it; VIDEO_STEP_NONE for none.
void FailVideoStep(int step);
// The desktop reports this layout; null gives the real desktop back.
void SetDesktopFormat(const PixelFormatInfo* format);
// After this many more bytes every file write fails as on a full disk (kill = 0), or the
// process kills itself in the middle of the write (kill = 1). A negative count disarms.
void SetWriteFault(long long bytesBeforeFault, int kill);
// Frames are locked into rows of this pitch instead of the display's own (when wider than
// a packed row); 0 for the display's.
void SetSurfaceRowPitch(int pitch);
// Keeps a copy of the bytes written through each lock while on.
void CaptureSurfaceBytes(int on);
const std::vector<unsigned char>& CapturedSurfaceBytes(int* pitch);
// Frames presented since the program started.
int PresentedFrameCount();
// Links go to handler instead of the desktop's opener (its result is the opener's answer);
// null gives them back to the desktop.
using OpenUrlHandler = int (*)(const char* target);
void SetOpenUrlHandler(OpenUrlHandler handler);
