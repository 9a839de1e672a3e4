// The main window and the presentation of 32-bit frames in it.
#pragma once

#include <cstdint>

#include "platform/events.h"
#include "platform/window.h"

// How the picture fills a window or screen larger than itself; the 4:3 shape always stays.
enum { SCALING_SMOOTH = 0, SCALING_SHARP = 1, SCALING_INTEGER = 2 };
// "smooth", "sharp" or "integer" (any case) to its mode; -1 for any other text.
int ScalingModeOfName(const char* name);
const char* ScalingModeName(int mode);
constexpr int kMaxWindowScale = 16;

struct ClientRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct DisplayState {
    int open = 0;      // window and surface exist
    int windowed = 1;  // 0 = full screen
    int width = 0;
    int height = 0;
    int depth = 32;         // the depth in force
    ClientRect clientRect;  // where the frame lands, in screen coordinates
    int pictureX = 0;       // the same rectangle relative to the window's client area
    int pictureY = 0;
    int pictureWidth = 0;
    int pictureHeight = 0;
    int outputActive = 0;                 // 0 while minimized
    const uint32_t* lastFrame = nullptr;  // borrowed from the screen that presented it
    int stopped = 0;                      // set by the fatal-error path; nothing is presented afterwards
    int redrawRequested = 0;              // set on every redraw request; read and cleared by the menu
    int scaling = SCALING_SMOOTH;
    int windowScale = 0;  // the first window's multiple of width x height; 0 = what fits the desktop
};

extern DisplayState g_display;

// 1 when the window is shown and the display is ready. Scaling and the window's
// multiple are taken from g_display.scaling and windowScale, set before.
int OpenDisplay(int width, int height, int depth, int windowed, const char* title);
void PresentFrame(const uint32_t* frame, int count);
// Leaves full screen and releases the surface; safe when nothing is open.
void ReleaseDisplay();
// Destroys the main window; its destruction releases the display and posts the quit message.
void DestroyMainWindow();
// The presentation duties of the main window procedure.
void DisplayWindowEvent(const PlatformEvent& event);
// The largest whole multiple of width x height that fits comfortably (with room for the
// window's frame and the desktop's panels) in a usable desktop area; at least 1.
int FittingWindowScale(int width, int height, int desktopWidth, int desktopHeight);
// The picture's rectangle inside a client area of cw x ch for a frame of width x height:
// the largest centred rectangle of the frame's shape, for SCALING_INTEGER only whole
// multiples (below 1x it shrinks like the others, so the whole picture stays in view).
ClientRect PictureRect(int cw, int ch, int width, int height, int scaling);
// 15, 16, 24 or 32; 0 when the layout is not supported.
int ClassifyPixelFormat(const PixelFormatInfo& format);
// Back to the state before OpenDisplay (for tests that open the display again).
void ResetDisplayState();
