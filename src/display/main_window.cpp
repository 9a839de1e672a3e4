#include "display/main_window.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>

#include "display/pixels.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/message_box.h"

DisplayState g_display;

namespace {

const char kCaption[] = "Vork error";
constexpr int kHiddenFrameMs = 20;
const char kVideomodeNotSupported[] = "Videomode not supported!\nPlease switch to a 16, 24 or 32 BPP mode.";
const char kDisplayModeNotSupported[] = "Display mode not supported!\nPlease select different bit depth";

// Where the frame goes inside the client area: the largest centred rectangle of its shape.
void Refresh() {
    DisplayState& d = g_display;
    int cw = 0, ch = 0, wx = 0, wy = 0;
    WindowClientSize(&cw, &ch);
    WindowPosition(&wx, &wy);
    ClientRect r = PictureRect(cw, ch, d.width, d.height, d.scaling);
    d.pictureX = r.left;
    d.pictureY = r.top;
    d.pictureWidth = r.right - r.left;
    d.pictureHeight = r.bottom - r.top;
    // The picture fields are relative to the client area, so a plain move of the window changes
    // only this one.
    d.clientRect = ClientRect{wx + r.left, wy + r.top, wx + r.right, wy + r.bottom};
}

// The rectangle is recomputed in any case; the repaint needs a window rather than full screen, an
// active output and an earlier frame.
void RefreshAndPresent() {
    Refresh();
    if (g_display.outputActive && g_display.windowed && g_display.lastFrame) {
        PresentFrame(g_display.lastFrame, g_display.width * g_display.height);
    }
}

int BytesPerPixel(int depth) {
    return depth == 24 ? 3 : depth == 32 ? 4 : 2;
}

// Returns 0 so that OpenDisplay can return the call itself. The message is shown before the
// surface and window are torn down.
int Fail(const char* text) {
    if (text) ShowMessageBox(kCaption, text);
    ReleaseDisplay();
    WindowDestroy();
    g_display.open = 0;
    return 0;
}

// The windowed set-up names its steps; a failure shows the failing step, then every
// earlier one, then the summary. Our steps map onto the nearest of these.
const char* const kWindowedSteps[] = {
    "-> DirectDrawCreate", "-> SetCooperativeLevel", "-> CreateSurface",        "-> CreateClipper",
    "-> SetHwnd",          "-> SetClipper",          "-> Generating BackBuffer"};
// These are indexes into kWindowedSteps and have to move with that table.
enum { STEP_CREATE = 0, STEP_SURFACE = 2, STEP_BACKBUFFER = 6 };
// The window system gives no result code of its own; this is the generic failure code.
constexpr unsigned long kInitFailedCode = 0x80004005ul;

// A negative step, used for full screen, shows the summary alone. STEP_SURFACE shows entries 2, 1
// and 0 and then the summary, four boxes in all.
int FailInit(int windowedStep) {
    std::fprintf(stderr, "vork: display set-up failed: %s\n", VideoErrorText());
    if (windowedStep >= 0) {
        for (int s = windowedStep; s >= 0; --s) ShowMessageBox(kCaption, kWindowedSteps[s]);
    }
    char text[64];
    std::snprintf(text, sizeof text, "Direct Draw Init Failed (%08lx)\n", kInitFailedCode);
    return Fail(text);
}

}  // namespace

// Only the given text is lowered, so the names in ScalingModeName must stay lower case. Both
// strings have to end together: "smooth2" and "smoo" give -1, and a null name skips the loop.
int ScalingModeOfName(const char* name) {
    for (int mode = SCALING_SMOOTH; name && mode <= SCALING_INTEGER; ++mode) {
        const char* want = ScalingModeName(mode);
        size_t i = 0;
        while (want[i] && std::tolower(static_cast<unsigned char>(name[i])) == want[i]) ++i;
        if (!want[i] && !name[i]) return mode;
    }
    return -1;
}

const char* ScalingModeName(int mode) {
    return mode == SCALING_SHARP ? "sharp" : mode == SCALING_INTEGER ? "integer" : "smooth";
}

int FittingWindowScale(int width, int height, int desktopWidth, int desktopHeight) {
    if (width <= 0 || height <= 0) return 1;
    // A tenth of the desktop stays free for the window's frame and the panels.
    int64_t roomX = static_cast<int64_t>(desktopWidth) * 9 / 10;
    int64_t roomY = static_cast<int64_t>(desktopHeight) * 9 / 10;
    // For 640 x 480 on a 1920 x 1080 desktop the room is 1728 x 972, which gives min(2, 2) = 2. A
    // frame larger than the room gives 0 here, and the clamp lifts it to 1.
    int64_t scale = std::min(roomX / width, roomY / height);
    return static_cast<int>(std::clamp<int64_t>(scale, 1, kMaxWindowScale));
}

ClientRect PictureRect(int cw, int ch, int width, int height, int scaling) {
    if (width <= 0 || height <= 0 || cw <= 0 || ch <= 0)
        return ClientRect{0, 0, std::max(cw, 0), std::max(ch, 0)};
    int w = cw, h = ch;
    // This is 0 when the client area is smaller than the frame; integer scaling then takes the
    // shrinking branches below. With a 640 x 480 frame in 1920 x 1080 it is 2, giving 1280 x 960
    // at (320, 60), while the other modes compare 921600 with 691200 and get 1440 x 1080 at (240,
    // 0).
    int whole = std::min(cw / width, ch / height);
    if (scaling == SCALING_INTEGER && whole >= 1) {
        w = width * whole;
        h = height * whole;
    } else if (static_cast<int64_t>(cw) * height > static_cast<int64_t>(ch) * width) {
        w = static_cast<int>(static_cast<int64_t>(ch) * width / height);
    } else {
        h = static_cast<int>(static_cast<int64_t>(cw) * height / width);
    }
    // When the spare space is odd, the extra pixel goes to the right or the bottom.
    int x = (cw - w) / 2, y = (ch - h) / 2;
    return ClientRect{x, y, x + w, y + h};
}

// Only the exact 5-5-5 masks count as 15; other 15-bit and 16-bit layouts are reported as 16. For
// 24 and 32 bits the masks are not looked at.
int ClassifyPixelFormat(const PixelFormatInfo& f) {
    switch (f.bitsPerPixel) {
        case 15:
        case 16:
            return f.redMask == 0x7C00 && f.greenMask == 0x03E0 && f.blueMask == 0x001F ? 15 : 16;
        case 24:
            return 24;
        case 32:
            return 32;
        default:
            return 0;
    }
}

int OpenDisplay(int width, int height, int depth, int windowed, const char* title) {
    DisplayState& d = g_display;
    d.width = width;
    d.height = height;
    d.depth = depth;
    d.windowed = windowed ? 1 : 0;
    d.lastFrame = nullptr;
    d.outputActive = 0;
    SetConvertDepth(depth);
    if (!VideoStart()) return FailInit(d.windowed ? STEP_CREATE : -1);
    int scale = d.windowScale;
    int dw = 0, dh = 0;
    const int desktopKnown = DesktopUsableSize(&dw, &dh);
    if (scale <= 0) {
        scale = desktopKnown ? FittingWindowScale(width, height, dw, dh) : 1;
    } else if (desktopKnown && d.windowed && scale > FittingWindowScale(width, height, dw, dh)) {
        // A window larger than the desktop would hide its title bar and its bottom rows.
        const int fitting = FittingWindowScale(width, height, dw, dh);
        std::fprintf(stderr,
                     "vork: a window at %i times %i x %i (%i x %i) does not fit the desktop (%i x %i); "
                     "opening it at %i times (%i x %i)\n",
                     scale, width, height, width * scale, height * scale, dw, dh, fitting, width * fitting,
                     height * fitting);
        scale = fitting;
    }
    if (!WindowCreate(title, width * scale, height * scale, !d.windowed)) return 0;
    PixelFormatInfo desktop;
    if (!DesktopPixelFormat(&desktop) || !ClassifyPixelFormat(desktop)) return Fail(kVideomodeNotSupported);
    // The surface takes the requested layout, so a reader who picks 16 bits sees 16-bit colours.
    PixelFormatInfo surface;
    int made = SurfaceCreate(width, height, depth, &surface);
    if (made == 1) SurfaceSetSmooth(d.scaling == SCALING_SMOOTH);
    if (made != 1) {
        if (!d.windowed) return Fail(kDisplayModeNotSupported);
        return FailInit(made == SURFACE_NO_RENDERER ? STEP_SURFACE : STEP_BACKBUFFER);
    }
    int inForce = ClassifyPixelFormat(surface);
    if (!inForce) return Fail(kVideomodeNotSupported);
    d.depth = inForce;
    SetConvertDepth(inForce);
    d.open = 1;
    ShowCursorShape(CURSOR_ARROW);
    // The window is shown by now; its first activation makes the output active.
    PlatformEvent shown;
    shown.type = PEV_ACTIVATE;
    shown.minimized = WindowIsMinimized();
    DisplayWindowEvent(shown);
    return 1;
}

void PresentFrame(const uint32_t* frame, int count) {
    DisplayState& d = g_display;
    if (d.stopped || !frame) return;
    int rowLength = d.width * BytesPerPixel(d.depth);
    if (!d.open) return;
    if (!d.outputActive) {
        // Nobody sees a minimized window, but the title and the outro draw frame after frame:
        // they wait here as long as a frame would take, instead of spinning.
        WaitForEvent(kHiddenFrameMs);
        return;
    }
    if (count > d.width * d.height) count = d.width * d.height;
    void* pixels = nullptr;
    int pitch = 0;
    if (SurfaceLock(&pixels, &pitch)) {
        if (pitch == rowLength) {
            ConvertPixels(pixels, frame, count);
        } else {
            int rows = d.width > 0 ? count / d.width : 0;
            for (int r = 0; r < rows; ++r) {
                ConvertPixels(static_cast<unsigned char*>(pixels) + static_cast<size_t>(r) * pitch,
                              frame + static_cast<size_t>(r) * d.width, d.width);
            }
        }
        SurfaceUnlock();
        d.lastFrame = frame;
    }
    if (d.pictureWidth <= 0 || d.pictureHeight <= 0) return;
    if (!SurfaceShow(d.pictureX, d.pictureY, d.pictureWidth, d.pictureHeight)) SurfaceRestore();
}

void ReleaseDisplay() {
    if (WindowIsFullscreen()) WindowSetFullscreen(0);
    SurfaceRelease();
    g_display.open = 0;
}

void DestroyMainWindow() {
    // Without a window nothing happens, not even the quit message.
    if (!WindowExists()) return;
    WindowDestroy();
    ReleaseDisplay();
    PostQuitEvent();
}

void DisplayWindowEvent(const PlatformEvent& e) {
    DisplayState& d = g_display;
    switch (e.type) {
        case PEV_ACTIVATE:
            d.outputActive = e.minimized ? 0 : 1;
            Refresh();
            break;
        case PEV_SIZE:
            if (e.minimized) {
                d.outputActive = 0;
            } else {
                d.outputActive = 1;
                RefreshAndPresent();
            }
            break;
        case PEV_MOVE:
            if (d.outputActive) RefreshAndPresent();
            break;
        case PEV_REDRAW:
            d.redrawRequested = 1;
            if (d.lastFrame) PresentFrame(d.lastFrame, d.width * d.height);
            break;
        case PEV_RENDER_RESET:
            if (d.open) SurfaceRestore();
            if (d.lastFrame) PresentFrame(d.lastFrame, d.width * d.height);
            break;
        case PEV_TOGGLE_FULLSCREEN: {
            // From what the window is, not what we last asked for: a browser leaves full
            // screen on Esc by itself, and so may a window manager.
            const int full = !WindowIsFullscreen();
            if (d.open && !d.stopped && WindowSetFullscreen(full)) {
                d.windowed = !full;
                Refresh();
                if (d.lastFrame) PresentFrame(d.lastFrame, d.width * d.height);
            }
            break;
        }
        case PEV_CLOSE:
            // Without a window (an interrupt during start-up) the quit message still ends the loops.
            if (WindowExists()) {
                DestroyMainWindow();
            } else {
                PostQuitEvent();
            }
            break;
        default:
            break;
    }
}

void ResetDisplayState() {
    ReleaseDisplay();
    WindowDestroy();
    g_display = DisplayState{};
    // The convert depth is kept outside g_display, so clearing that structure does not reset it.
    SetConvertDepth(32);
}
