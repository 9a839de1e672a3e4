/*
 * Opens small SDL windows that each show one picture of fixed size, enlarged by a whole factor,
 * and turns their SDL events into AuxEvents. One list owns the windows, and callers hold plain
 * pointers that stay good until AuxWindowDestroy. A dialog runs its own loop on
 * AuxWindowNextEvent, which takes events straight from SDL's queue. While the main pump runs
 * instead, it offers each event to AuxWindowsHandleEvent, which only marks the window damaged, and
 * AuxWindowsRefresh later repaints the marked ones. The picture is kept in a texture, so a repaint
 * needs nothing from the caller.
 */
#include "platform/aux_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/platform_seam.h"
#include "platform/video_state.h"
#include "platform/window_icon.h"

struct AuxWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;  // the picture's size; the window is `scale` times it
    int scale = 1;
    // Set when a window event may have spoiled the picture, cleared by AuxWindowRedraw.
    bool damaged = false;

    // Parts are freed in the reverse order of their making, since the texture belongs to the
    // renderer and the renderer to the window. The null checks let a half-built window be
    // destroyed too.
    ~AuxWindow() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

namespace {

// The open windows; the list owns them.
std::vector<std::unique_ptr<AuxWindow>>& OpenWindows() {
    // The list holds pointers and not the windows themselves, so an AuxWindow stays at its address
    // when the list grows or another window is erased.
    static std::vector<std::unique_ptr<AuxWindow>> windows;
    return windows;
}

// Null when the id is not that of an aux window, as for the main window.
AuxWindow* FindWindow(Uint32 windowId) {
    for (auto& w : OpenWindows())
        if (SDL_GetWindowID(w->window) == windowId) return w.get();
    return nullptr;
}

int VirtualKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return 13;
        case SDLK_ESCAPE:
            return 27;
        case SDLK_SPACE:
            return 32;
        case SDLK_TAB:
            return 9;
        case SDLK_PAGEUP:
            return 33;
        case SDLK_PAGEDOWN:
            return 34;
        case SDLK_END:
            return 35;
        case SDLK_HOME:
            return 36;
        case SDLK_LEFT:
            return 37;
        case SDLK_UP:
            return 38;
        case SDLK_RIGHT:
            return 39;
        case SDLK_DOWN:
            return 40;
        default:
            // Letters are reported by their capital: 'a' (97) becomes 65. Digits keep their own
            // code, and 0 means a key the dialogs do not get.
            if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
            if (key >= '0' && key <= '9') return key;
            return 0;
    }
}

// Turns an SDL event of window w into an AuxEvent; returns 0 for events it ignores.
int Translate(AuxWindow* w, const SDL_Event& e, AuxEvent* out) {
    *out = AuxEvent{};
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) return 0;
            out->type = e.type == SDL_MOUSEBUTTONDOWN ? AUX_MOUSE_DOWN : AUX_MOUSE_UP;
            // From window pixels back to picture pixels: at scale 2 a click at x 301 lands on
            // picture column 150.
            out->x = e.button.x / w->scale;
            out->y = e.button.y / w->scale;
            return 1;
        case SDL_MOUSEMOTION:
            out->type = AUX_MOUSE_MOVE;
            out->x = e.motion.x / w->scale;
            out->y = e.motion.y / w->scale;
            return 1;
        case SDL_MOUSEWHEEL: {
            // SDL counts a turn away from the user as positive, and AUX_WHEEL the other way round,
            // so the ordinary direction is negated and the flipped one is not.
            int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? e.wheel.y : -e.wheel.y;
            if (notches == 0) return 0;
            out->type = AUX_WHEEL;
            out->key = notches;
            return 1;
        }
        case SDL_DROPFILE:
            if (!e.drop.file) return 0;
            out->type = AUX_DROP;
            out->path = e.drop.file;
            return 1;
        case SDL_KEYDOWN:
            out->type = AUX_KEY;
            out->key = VirtualKey(e.key.keysym.sym);
            return out->key != 0;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                out->type = AUX_CLOSE;
                return 1;
            }
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_RESTORED) {
                // AuxWindowNextEvent repaints when it sees AUX_EXPOSE, so its caller gets the
                // event with the picture already restored.
                w->damaged = true;
                out->type = AUX_EXPOSE;
                return 1;
            }
            return 0;
        // A quit of the whole program names no window; the dialog that is waiting takes it as its
        // own close.
        case SDL_QUIT:
            out->type = AUX_CLOSE;
            return 1;
        default:
            return 0;
    }
}

// Gives 0 for events tied to no window. The two callers treat that differently: AuxWindowNextEvent
// hands such an event to the window it serves, AuxWindowsHandleEvent leaves it to the main pump.
Uint32 EventWindowId(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return e.button.windowID;
        case SDL_MOUSEMOTION:
            return e.motion.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return e.key.windowID;
        case SDL_WINDOWEVENT:
            return e.window.windowID;
        case SDL_MOUSEWHEEL:
            return e.wheel.windowID;
        case SDL_DROPFILE:
        case SDL_DROPBEGIN:
        case SDL_DROPCOMPLETE:
            return e.drop.windowID;
        default:
            return 0;
    }
}

}  // namespace

int DisplayAvailable() {
    // Starts video when nothing has done so yet, and leaves it running afterwards.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && !SdlVideoInit(SDL_INIT_VIDEO)) return 0;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return 0;
    return std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

AuxWindow* AuxWindowCreate(const char* title, int width, int height, int borderless) {
    if (width <= 0 || height <= 0) return nullptr;
    if (!SDL_WasInit(SDL_INIT_VIDEO) && !SdlVideoInit(SDL_INIT_VIDEO)) return nullptr;
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP;
    if (borderless) flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
    // Held here until every part exists: an early return destroys whatever was made so far, and
    // only a complete window enters the list.
    auto w = std::make_unique<AuxWindow>();
    w->width = width;
    w->height = height;
    w->scale = SmallWindowScale();
    w->window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * w->scale,
                                 height * w->scale, flags);
    ApplyProgramIcon(w->window);
    if (w->window) w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_SOFTWARE);
    if (w->renderer)
        w->texture = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                       width, height);
    if (!w->texture) return nullptr;
    // Whole multiples of each pixel: the dialog's lines and letters stay crisp.
    SDL_SetTextureScaleMode(w->texture, SDL_ScaleModeNearest);
    SDL_RaiseWindow(w->window);
    // The list takes ownership here; the caller's pointer is only borrowed.
    OpenWindows().push_back(std::move(w));
    return OpenWindows().back().get();
}

void AuxWindowDestroy(AuxWindow* w) {
    if (!w) return;
    auto& list = OpenWindows();
    // Erasing the entry runs the destructor, which closes the window. A pointer that is not in the
    // list removes nothing.
    list.erase(std::remove_if(list.begin(), list.end(), [w](const auto& p) { return p.get() == w; }),
               list.end());
}

void AuxWindowShow(AuxWindow* w, const uint32_t* pixels) {
    if (!w || !pixels) return;
    // The last argument is the length of a row in bytes, at 4 bytes a pixel: 1280 for a picture
    // 320 wide.
    SDL_UpdateTexture(w->texture, nullptr, pixels, w->width * 4);
    AuxWindowRedraw(w);
}

void AuxWindowRedraw(AuxWindow* w) {
    if (!w) return;
    SDL_RenderClear(w->renderer);
    // With no rectangles given, the whole picture is stretched over the whole window, which is
    // where the scale takes effect.
    SDL_RenderCopy(w->renderer, w->texture, nullptr, nullptr);
    SDL_RenderPresent(w->renderer);
    w->damaged = false;
}

int AuxWindowNextEvent(AuxWindow* w, AuxEvent* out, int timeoutMs) {
    if (!w || !out) return 0;
    SDL_Event e;
    int waited = 0;
    while (true) {
        // Only the first look may wait; later rounds just poll. A call therefore never waits
        // longer than timeoutMs in all, but an event it ignores can end the wait early with 0.
        int got = waited || timeoutMs <= 0 ? SDL_PollEvent(&e) : SDL_WaitEventTimeout(&e, timeoutMs);
        waited = 1;
        if (!got) return 0;
        Uint32 id = EventWindowId(e);
        AuxWindow* target = id ? FindWindow(id) : w;
        const bool translated = target == w && Translate(w, e, out);
        // Must follow Translate, which copies the name into out->path.
        if (e.type == SDL_DROPFILE) SDL_free(e.drop.file);  // the name is SDL's to give back
        if (target != w) {
            // Another aux window cannot repaint from here, so it is marked for the next
            // AuxWindowsRefresh. Events of windows other than w are consumed by this loop and not
            // handed on.
            if (target && e.type == SDL_WINDOWEVENT) target->damaged = true;
            continue;
        }
        if (translated) {
            if (out->type == AUX_EXPOSE) AuxWindowRedraw(w);
            return 1;
        }
    }
}

int AuxWindowsHandleEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    Uint32 id = EventWindowId(e);
    AuxWindow* w = id ? FindWindow(id) : nullptr;
    if (!w) return 0;
    // Any window event counts as damage, not just an expose; a needless repaint costs little.
    // Returning 1 also for mouse and key events keeps them from reaching the main screen.
    if (e.type == SDL_WINDOWEVENT) w->damaged = true;
    return 1;
}

void AuxWindowsRefresh() {
    for (auto& w : OpenWindows())
        if (w->damaged) AuxWindowRedraw(w.get());
}

unsigned AuxWindowSystemId(const AuxWindow* w) {
    return w && w->window ? SDL_GetWindowID(w->window) : 0;
}
