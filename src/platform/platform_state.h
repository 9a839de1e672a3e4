// The platform's share of a fresh program state: everything it holds open or was told
// (window, audio output, cursors, the replaced clock, the window icon)
// back to what it is before the program's first call.
#pragma once

// Closes the audio output and the video services (window and surface with them) and puts
// the real clock back. (What tests set at the platform's seams, the test support resets.)
void ResetPlatformState();
