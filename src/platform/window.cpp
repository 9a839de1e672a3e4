/*
 * Keeps one window, one renderer and one streaming texture in the single VideoState that Video()
 * returns, and carries frames from the caller's pixels to the screen. The order is VideoStart,
 * WindowCreate, SurfaceCreate, then for a frame SurfaceLock, writing the pixels, SurfaceUnlock and
 * SurfaceShow. WindowCreate starts the video by itself, while SurfaceCreate needs the window to
 * exist. Teardown runs the other way, surface, window, then SDL's subsystems, and VideoStop does
 * all of it.
 */
#include "platform/window.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/clock.h"
#include "platform/controller_events.h"
#include "platform/cursors.h"
#include "platform/frame_pacing.h"
#include "platform/platform_seam.h"
#include "platform/system.h"
#include "platform/test_seams.h"
#include "platform/video_state.h"

VideoState& Video() {
    static VideoState state;
    return state;
}

namespace {

Uint32 SdlFormatOfDepth(int depth) {
    switch (depth) {
        case 15:
            return SDL_PIXELFORMAT_RGB555;
        case 16:
            return SDL_PIXELFORMAT_RGB565;
        case 24:
            return SDL_PIXELFORMAT_BGR24;
        default:
            return SDL_PIXELFORMAT_RGB888;
    }
}

void Describe(Uint32 sdlFormat, PixelFormatInfo* out) {
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    *out = PixelFormatInfo{};
    // The format was zeroed first, so a layout SDL cannot express as masks is reported as all
    // zeros.
    if (!SDL_PixelFormatEnumToMasks(sdlFormat, &bpp, &r, &g, &b, &a)) return;
    // Two-byte layouts keep SDL's own count, so RGB555 reports 15 and RGB565 reports 16.
    out->bytesPerPixel = SDL_BYTESPERPIXEL(sdlFormat);
    // A 4-byte layout with 24 colour bits is what the display calls a 32-bit mode.
    out->bitsPerPixel = out->bytesPerPixel == 2 ? bpp : out->bytesPerPixel * 8;
    out->redMask = r;
    out->greenMask = g;
    out->blueMask = b;
}

// SDL's software renderer shows a frame at once, whatever vsync it was asked for; on a real
// display its frames are paced to the refresh rate instead (a virtual display, or a test's
// own clock, has nobody watching).
FramePacer PacerFor(const VideoState& v) {
    SDL_RendererInfo info;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (ClockIsReplaced() || !driver || SDL_GetRendererInfo(v.renderer, &info) != 0) return FramePacer{};
    if (std::strcmp(info.name, "software") != 0 || !std::strcmp(driver, "dummy") ||
        !std::strcmp(driver, "offscreen") || !std::strcmp(driver, "emscripten"))
        return FramePacer{};
    SDL_DisplayMode mode;
    // 0 stands for a rate that SDL could not tell.
    int hz = SDL_GetWindowDisplayMode(v.window, &mode) == 0 ? mode.refresh_rate : 0;
    return FramePacerForRate(hz);
}

void WaitForRefresh(VideoState& v) {
    if (v.pacer.periodNs <= 0 || ClockIsReplaced()) return;
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    int64_t wait =
        FramePacerWait(&v.pacer, std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    if (wait > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
}

// Bytes in a row without padding: 640 pixels take 1920 at depth 24, 2560 at 32 and 1280 at 15 or
// 16. The texture's own pitch may be larger.
int PackedRow(const VideoState& v) {
    int bytes = v.depth == 24 ? 3 : v.depth == 32 ? 4 : 2;
    return v.width * bytes;
}

}  // namespace

int SdlVideoInit(Uint32 subsystems) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(subsystems) != 0) return 0;
    // The driver is known only once the subsystem is up; the hints below still come before
    // SurfaceCreate makes a renderer.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) {
        // The frame is composed on the processor and only scaled on the way out, which SDL's
        // software renderer does for less than Mesa's software OpenGL. That is what SDL's 3D
        // renderer (and its check whether to put window surfaces in textures) brings up on
        // X11 where no GPU drives the display, and it takes more memory than the whole
        // reader. SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the environment still
        // choose. (SDL's other drivers, Wayland among them, have window surfaces only in
        // textures, or a 3D renderer of the system's own.)
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    }
    return 1;
}

int VideoStart() {
    VideoState& v = Video();
    // Asked before the started check, so a refusal fails the call even while the video is running.
    // Its text reaches VideoErrorText through SDL_SetError.
    if (const char* refusal = VideoStepRefusal(VIDEO_STEP_START)) {
        SDL_SetError("%s", refusal);
        return 0;
    }
    // SDL counts how often a subsystem is started. Starting it again here would leave it running
    // after VideoStop, which gives back one start.
    if (v.started) return 1;
    if (!SdlVideoInit(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) return 0;
    v.started = 1;
    return 1;
}

void VideoStop() {
    VideoState& v = Video();
    if (!v.started) return;
    SurfaceRelease();
    WindowDestroy();
    FreeCursors();
    CloseGameControllers();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    v.started = 0;
    v.buttons = 0;
}

int VideoStarted() {
    return Video().started;
}

int DesktopPixelFormat(PixelFormatInfo* format) {
    // A replaced format answers even before VideoStart; the real one needs the video running and
    // is read from display 0.
    if (DesktopFormatReplaced(format)) return 1;
    SDL_DisplayMode mode;
    if (!Video().started || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    Describe(mode.format, format);
    return 1;
}

namespace {

// The display whose usable area holds the placement's title bar and most of its client
// area; -1 when none does (a screen unplugged since, or a changed resolution).
int DisplayHolding(const WindowPlacement& p) {
    // An empty placement has width 0, so "nothing was asked for" ends here as well.
    if (p.width <= 0 || p.height <= 0) return -1;
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect area;
        if (SDL_GetDisplayUsableBounds(i, &area) != 0) continue;
        // The point tested is the middle of the top edge. On an area 1920 wide starting at 0, a
        // window 800 wide at x = -300 has its middle at 100 and passes; at x = -500 the middle is
        // at -100 and it fails.
        const bool topOn = p.y >= area.y && p.y < area.y + area.h && p.x + p.width / 2 >= area.x &&
                           p.x + p.width / 2 < area.x + area.w;
        // Only the sizes are compared, so the window may still hang over a side or the bottom.
        const bool fits = p.width <= area.w && p.height <= area.h;
        if (topOn && fits) return i;
    }
    return -1;
}

}  // namespace

int WindowCreate(const char* title, int width, int height, int fullscreen) {
    VideoState& v = Video();
    if (!VideoStart() || v.window) return 0;
    if (const char* refusal = VideoStepRefusal(VIDEO_STEP_WINDOW)) {
        SDL_SetError("%s", refusal);
        return 0;
    }
    const WindowPlacement place = v.nextPlace;
    // A placement serves one creation: it is cleared even when no display holds it or the window
    // then fails to open.
    v.nextPlace = WindowPlacement{};
    const int placed = DisplayHolding(place) >= 0;
    if (placed) {
        width = place.width;
        height = place.height;
    }
    // Also the size WindowSetFullscreen gives back to a window that was opened full screen.
    v.windowWidth = width;
    v.windowHeight = height;
    // If SDL gives no bounds, these values make the centring below come out at 0, 0. On a 1920 x
    // 1080 desktop at 0, 0 an 800 x 600 window lands at 560, 240.
    SDL_Rect desk{0, 0, width, height};
    SDL_GetDisplayBounds(placed ? DisplayHolding(place) : 0, &desk);
    int x = placed ? place.x : desk.x + desk.w / 2 - width / 2;
    int y = placed ? place.y : desk.y + desk.h / 2 - height / 2;
    if (placed) {
        // What the window returns to from full screen, and what it opens as.
        v.windowX = x;
        v.windowY = y;
        v.placeKnown = 1;
        v.wasMaximized = place.maximized;
    }
    if (!OpenMainWindow(title, desk, x, y, width, height, fullscreen)) return 0;
    // A window opened full screen keeps wasMaximized set instead, and WindowSetFullscreen
    // maximizes it on the way out.
    if (placed && place.maximized && !fullscreen) {
        SDL_MaximizeWindow(v.window);
        v.wasMaximized = 0;
    }
    return 1;
}

void PlaceNextWindow(const WindowPlacement& placement) {
    Video().nextPlace = placement;
}

int CurrentWindowPlacement(WindowPlacement* out) {
    VideoState& v = Video();
    if (!v.window || !WindowsHavePlaces()) return 0;
    const Uint32 flags = SDL_GetWindowFlags(v.window);
    if (flags & SDL_WINDOW_FULLSCREEN) {
        // In full screen SDL would report the size covering the desktop, so the noted place is
        // returned, or 0 if none was noted.
        if (!v.placeKnown) return 0;
        *out = WindowPlacement{v.windowX, v.windowY, v.windowWidth, v.windowHeight, v.wasMaximized};
        return 1;
    }
    out->maximized = (flags & SDL_WINDOW_MAXIMIZED) ? 1 : 0;
    if (out->maximized && v.placeKnown) {
        // A maximized window keeps the place it is restored to, noted while it was normal.
        out->x = v.windowX;
        out->y = v.windowY;
        out->width = v.windowWidth;
        out->height = v.windowHeight;
        return 1;
    }
    // Reached by a normal window, and by a maximized one whose normal place was never noted, which
    // reports its present bounds.
    SDL_GetWindowPosition(v.window, &out->x, &out->y);
    SDL_GetWindowSize(v.window, &out->width, &out->height);
    return 1;
}

void WindowDestroy() {
    VideoState& v = Video();
    // The renderer was made for this window, so it has to go before the window does.
    SurfaceRelease();
    if (v.window) SDL_DestroyWindow(v.window);
    v.window = nullptr;
}

int WindowExists() {
    return Video().window != nullptr;
}

int WindowIsMinimized() {
    SDL_Window* w = Video().window;
    // A hidden window counts as minimized too; with no window the answer is 0.
    return w && (SDL_GetWindowFlags(w) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) ? 1 : 0;
}

void WindowClientSize(int* width, int* height) {
    *width = *height = 0;
    if (Video().window) SDL_GetWindowSize(Video().window, width, height);
}

void WindowPosition(int* x, int* y) {
    *x = *y = 0;
    if (Video().window) SDL_GetWindowPosition(Video().window, x, y);
}

int SurfaceCreate(int width, int height, int depth, PixelFormatInfo* reported) {
    VideoState& v = Video();
    if (!v.window || width <= 0 || height <= 0) return 0;
    // The previous surface goes first, so a failure further down leaves no surface at all rather
    // than the old one.
    SurfaceRelease();
    if (const char* refusal = VideoStepRefusal(VIDEO_STEP_RENDERER)) {
        SDL_SetError("%s", refusal);
        return SURFACE_NO_RENDERER;
    }
    v.renderer = SDL_CreateRenderer(v.window, -1, SDL_RENDERER_PRESENTVSYNC);
    // A driver that cannot give vsync still gets a renderer.
    if (!v.renderer) v.renderer = SDL_CreateRenderer(v.window, -1, 0);
    if (!v.renderer) return SURFACE_NO_RENDERER;
    // PacerFor asks the renderer for its name, so it has to follow the creation.
    v.pacer = PacerFor(v);
    v.width = width;
    v.height = height;
    // Other depths, such as 8, are stored as 32, so that PackedRow and SdlFormatOfDepth agree on 4
    // bytes a pixel. SurfaceRestore reads these three fields, now and after a loss.
    v.depth = depth == 15 || depth == 16 || depth == 24 ? depth : 32;
    const char* refusal = VideoStepRefusal(VIDEO_STEP_BUFFER);
    if (refusal || !SurfaceRestore()) {
        if (refusal) SDL_SetError("%s", refusal);
        SurfaceRelease();
        return SURFACE_NO_BUFFER;
    }
    Uint32 format = 0;
    // *reported is written only here; a failed call leaves it as it was.
    SDL_QueryTexture(v.texture, &format, nullptr, nullptr, nullptr);
    Describe(format, reported);
    return 1;
}

void SurfaceRelease() {
    VideoState& v = Video();
    // An open lock is closed while its texture still exists; otherwise lockedPixels would stay set
    // and SurfaceLock would refuse the next surface. Handles are checked and cleared, so a call
    // with nothing created does nothing.
    if (v.lockedPixels) SurfaceUnlock();
    if (v.texture) SDL_DestroyTexture(v.texture);
    v.texture = nullptr;
    if (v.renderer) SDL_DestroyRenderer(v.renderer);
    v.renderer = nullptr;
}

int SurfaceExists() {
    return Video().texture != nullptr;
}

int SurfaceRestore() {
    VideoState& v = Video();
    if (!v.renderer) return 0;
    if (v.texture) SDL_DestroyTexture(v.texture);
    v.texture = SDL_CreateTexture(v.renderer, SdlFormatOfDepth(v.depth), SDL_TEXTUREACCESS_STREAMING, v.width,
                                  v.height);
    // The filter belongs to the texture, so a new one has to be given the chosen setting again.
    if (v.texture) SDL_SetTextureScaleMode(v.texture, v.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return v.texture != nullptr;
}

void SurfaceSetSmooth(int smooth) {
    VideoState& v = Video();
    // Remembered even without a texture; SurfaceRestore applies it to the next one.
    v.smooth = smooth ? 1 : 0;
    if (v.texture) SDL_SetTextureScaleMode(v.texture, v.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

int SurfaceLock(void** pixels, int* pitch) {
    VideoState& v = Video();
    // One lock at a time: a second call fails until SurfaceUnlock.
    if (!v.texture || v.lockedPixels) return 0;
    int replacedPitch = 0;
    // Replaced rows are memory outside the texture; lockedReplaced tells SurfaceUnlock to copy
    // them in.
    if (unsigned char* rows = SurfaceRowsReplaced(PackedRow(v), v.height, &replacedPitch)) {
        v.lockedPixels = rows;
        v.lockedPitch = replacedPitch;
        v.lockedReplaced = 1;
    } else {
        void* p = nullptr;
        int pt = 0;
        // SDL does not promise that these pixels hold the last frame, so the caller has to write
        // the whole picture, stepping from row to row by the pitch.
        if (SDL_LockTexture(v.texture, nullptr, &p, &pt) != 0) return 0;
        v.lockedPixels = static_cast<unsigned char*>(p);
        v.lockedPitch = pt;
    }
    *pixels = v.lockedPixels;
    *pitch = v.lockedPitch;
    return 1;
}

void SurfaceUnlock() {
    VideoState& v = Video();
    if (!v.lockedPixels) return;
    // Has to come before the unlock, after which SDL's pointer is no longer valid.
    SurfaceUnlocked(v.lockedPixels, v.lockedPitch, v.height);
    if (v.lockedReplaced) {
        SDL_UpdateTexture(v.texture, nullptr, v.lockedPixels, v.lockedPitch);
        v.lockedReplaced = 0;
    } else {
        SDL_UnlockTexture(v.texture);
    }
    v.lockedPixels = nullptr;
}

int SurfaceShow(int x, int y, int width, int height) {
    VideoState& v = Video();
    if (!v.renderer || !v.texture) return 0;
    // Cleared for each frame, because the picture may not cover the window and SDL does not keep
    // the back buffer's contents after a present.
    SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 255);
    SDL_RenderClear(v.renderer);
    SDL_Rect dst{x, y, width, height};
    // Only the copy decides the result; the frame is presented and paced either way.
    int ok = SDL_RenderCopy(v.renderer, v.texture, nullptr, &dst) == 0;
    SDL_RenderPresent(v.renderer);
    WaitForRefresh(v);
    SurfacePresented();
    FrameShown();
    HostYield();
    return ok;
}

const char* VideoErrorText() {
    return SDL_GetError();
}
