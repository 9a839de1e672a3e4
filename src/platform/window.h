// The main window and the lockable frame surface shown in it.
#pragma once

#include <cstdint>
#include <string>

struct PixelFormatInfo {
    int bitsPerPixel = 0;  // 15 for a 555 layout, else the bits carrying colour
    int bytesPerPixel = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
};

// 1 when there is a display to show windows on (X11 or Wayland where those are the way,
// named and answering), or the user named an SDL video driver (such as dummy or offscreen)
// to use instead. Else 0, with what is wrong in *problem (a clause for "No display: ...").
int DisplayReachable(std::string* problem = nullptr);

// Starts the video and event services; 1 on success. Safe to call again.
int VideoStart();
void VideoStop();
int VideoStarted();

int DesktopPixelFormat(PixelFormatInfo* format);
// The part of the desktop that windows may use (without panels); 0 when unknown.
int DesktopUsableSize(int* width, int* height);

// A resizable window with a client area of width x height centred on the desktop, or a
// full-screen window on the desktop's mode (width x height is then the size it takes when
// it leaves full screen). Shown at once. 1 on success.
int WindowCreate(const char* title, int width, int height, int fullscreen);
void WindowDestroy();
int WindowExists();
int WindowIsMinimized();
int WindowIsFullscreen();
int WindowSetFullscreen(int fullscreen);
void WindowClientSize(int* width, int* height);
void WindowPosition(int* x, int* y);

// Where a window stands outside full screen, to be kept between runs.
struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;  // the client area
    int height = 0;
    int maximized = 0;
};
// The window's placement outside full screen (while full screen, the one it will return
// to); 0 when there is no window or it has not been placed yet.
int CurrentWindowPlacement(WindowPlacement* out);
// The next window created takes this placement instead of the size asked for, when the
// placement lies on a screen with its title bar; else it is ignored. Also what a window
// created full screen returns to.
void PlaceNextWindow(const WindowPlacement& placement);

// A width x height surface whose pixels have the layout of depth (15: RGB555, 16: RGB565,
// 24: bytes B, G, R, 32: XRGB8888). reported receives the layout the display actually uses.
// 1 on success; SURFACE_NO_RENDERER or SURFACE_NO_BUFFER names the part that failed.
enum { SURFACE_NO_RENDERER = 0, SURFACE_NO_BUFFER = -1 };
int SurfaceCreate(int width, int height, int depth, PixelFormatInfo* reported);
void SurfaceRelease();
int SurfaceExists();
// Creates the surface anew after the display lost it; contents come back with the next frame.
int SurfaceRestore();
// 1: the picture is filtered when stretched; 0: nearest pixel, for sharp edges.
void SurfaceSetSmooth(int smooth);
int SurfaceLock(void** pixels, int* pitch);
void SurfaceUnlock();
// Shows the surface stretched onto the client rectangle (x, y, width, height), black
// around it. 0 when the display lost its surfaces.
int SurfaceShow(int x, int y, int width, int height);

// The window system's own words for the last failure.
const char* VideoErrorText();
