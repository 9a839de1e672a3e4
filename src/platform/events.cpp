/*
 * Feeds the program's main loop: it takes events from SDL's queue, drops those without use and
 * hands the rest out one at a time as PlatformEvents. PollPlatformEvent asks for a termination
 * request first, then empties the SDL queue, and reports a posted quit only when nothing else is
 * left. On the way, Translate keeps the shared video state current: the held mouse buttons and the
 * window's last normal placement. WaitForEvent is its partner for idle time and takes nothing from
 * the queue, so a poll has to follow it.
 */
#include "platform/events.h"

#include <SDL.h>

#include "platform/aux_window.h"
#include "platform/clock.h"
#include "platform/controller_events.h"
#include "platform/termination.h"
#include "platform/video_state.h"

namespace {

struct KeyPair {
    SDL_Keycode key;
    unsigned vk;
};

// SDL key codes and the virtual-key codes the screens know them by.
const KeyPair kKeys[] = {
    {SDLK_BACKSPACE, 8},     {SDLK_TAB, 9},         {SDLK_RETURN, 13},        {SDLK_KP_ENTER, 13},
    {SDLK_LSHIFT, 16},       {SDLK_RSHIFT, 16},     {SDLK_LCTRL, 17},         {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},         {SDLK_RALT, 18},       {SDLK_PAUSE, 19},         {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, 27},       {SDLK_SPACE, 32},      {SDLK_PAGEUP, 33},        {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},          {SDLK_HOME, 36},       {SDLK_LEFT, 37},          {SDLK_UP, 38},
    {SDLK_RIGHT, 39},        {SDLK_DOWN, 40},       {SDLK_PRINTSCREEN, 44},   {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},       {SDLK_LGUI, 91},       {SDLK_RGUI, 92},          {SDLK_APPLICATION, 93},
    {SDLK_KP_0, 96},         {SDLK_KP_1, 97},       {SDLK_KP_2, 98},          {SDLK_KP_3, 99},
    {SDLK_KP_4, 100},        {SDLK_KP_5, 101},      {SDLK_KP_6, 102},         {SDLK_KP_7, 103},
    {SDLK_KP_8, 104},        {SDLK_KP_9, 105},      {SDLK_KP_MULTIPLY, 106},  {SDLK_KP_PLUS, 107},
    {SDLK_KP_MINUS, 109},    {SDLK_KP_PERIOD, 110}, {SDLK_KP_DIVIDE, 111},    {SDLK_F1, 112},
    {SDLK_F2, 113},          {SDLK_F3, 114},        {SDLK_F4, 115},           {SDLK_F5, 116},
    {SDLK_F6, 117},          {SDLK_F7, 118},        {SDLK_F8, 119},           {SDLK_F9, 120},
    {SDLK_F10, 121},         {SDLK_F11, 122},       {SDLK_F12, 123},          {SDLK_NUMLOCKCLEAR, 144},
    {SDLK_SCROLLLOCK, 145},  {SDLK_SEMICOLON, 186}, {SDLK_EQUALS, 187},       {SDLK_COMMA, 188},
    {SDLK_MINUS, 189},       {SDLK_PERIOD, 190},    {SDLK_SLASH, 191},        {SDLK_BACKQUOTE, 192},
    {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220}, {SDLK_RIGHTBRACKET, 221}, {SDLK_QUOTE, 222},
};

// False while there is no main window, so window events then translate to nothing.
int IsOurWindow(Uint32 windowId) {
    SDL_Window* w = Video().window;
    return w && SDL_GetWindowID(w) == windowId;
}

int IsMinimized() {
    SDL_Window* w = Video().window;
    return w && (SDL_GetWindowFlags(w) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) ? 1 : 0;
}

// The size and place of a window that is neither maximized nor full screen: what it comes
// back to from either, and what the next run opens.
void NoteNormalPlacement() {
    VideoState& v = Video();
    if (!v.window) return;
    // The placement stored earlier is left alone in these states; otherwise a maximized window
    // would record the screen's size as its normal one.
    if (SDL_GetWindowFlags(v.window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED))
        return;
    SDL_GetWindowPosition(v.window, &v.windowX, &v.windowY);
    SDL_GetWindowSize(v.window, &v.windowWidth, &v.windowHeight);
    v.placeKnown = 1;
}

// Buttons other than left and right are left out.
unsigned ButtonsOfMask(Uint32 state) {
    return ((state & SDL_BUTTON_LMASK) ? BUTTON_LEFT_BIT : 0u) |
           ((state & SDL_BUTTON_RMASK) ? BUTTON_RIGHT_BIT : 0u);
}

// 1 when e is one of the events the program uses, filled into out.
int Translate(const SDL_Event& e, PlatformEvent* out) {
    VideoState& v = Video();
    *out = PlatformEvent{};
    switch (e.type) {
        case SDL_QUIT:
            out->type = PEV_CLOSE;
            return 1;
        case SDL_WINDOWEVENT:
            if (!IsOurWindow(e.window.windowID)) return 0;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Gaining and losing the focus give the same event, which tells only whether
                    // the window is minimized.
                    out->type = PEV_ACTIVATE;
                    out->minimized = IsMinimized();
                    return 1;
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    out->type = PEV_SIZE;
                    out->minimized = 1;
                    return 1;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // The call itself decides whether the placement counts, so a maximize passes
                    // through here without overwriting the stored size.
                    NoteNormalPlacement();
                    out->type = PEV_SIZE;
                    return 1;
                case SDL_WINDOWEVENT_MOVED:
                    NoteNormalPlacement();
                    out->type = PEV_MOVE;
                    return 1;
                case SDL_WINDOWEVENT_EXPOSED:
                    out->type = PEV_REDRAW;
                    return 1;
                case SDL_WINDOWEVENT_CLOSE:
                    out->type = PEV_CLOSE;
                    return 1;
                default:
                    return 0;
            }
        case SDL_KEYDOWN: {
            SDL_Keycode key = e.key.keysym.sym;
            // Caught ahead of the key table, or the screens would also receive it as Enter (13).
            // Repeats are dropped, so holding the keys down switches only once.
            if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)) {
                if (e.key.repeat) return 0;
                out->type = PEV_TOGGLE_FULLSCREEN;
                return 1;
            }
            // Repeats of the other keys do pass, so a held arrow key keeps sending PEV_KEY_DOWN.
            unsigned vk = VirtualKeyOfKeycode(key);
            if (!vk) return 0;
            out->type = PEV_KEY_DOWN;
            out->key = vk;
            return 1;
        }
        case SDL_MOUSEMOTION:
            // Each motion carries the full button state, so the stored one is replaced here and
            // recovers from a press or release that was missed.
            v.buttons = ButtonsOfMask(e.motion.state);
            out->type = PEV_MOUSE_MOVE;
            out->x = e.motion.x;
            out->y = e.motion.y;
            out->buttons = v.buttons;
            return 1;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int down = e.type == SDL_MOUSEBUTTONDOWN;
            unsigned bit;
            if (e.button.button == SDL_BUTTON_LEFT) {
                bit = BUTTON_LEFT_BIT;
                out->type = down ? PEV_LEFT_DOWN : PEV_LEFT_UP;
            } else if (e.button.button == SDL_BUTTON_RIGHT) {
                bit = BUTTON_RIGHT_BIT;
                out->type = down ? PEV_RIGHT_DOWN : PEV_RIGHT_UP;
            } else {
                return 0;
            }
            // A button event names only the button that changed, so its bit is set or cleared in
            // the stored state: with left held, pressing right gives both bits.
            v.buttons = down ? (v.buttons | bit) : (v.buttons & ~bit);
            out->x = e.button.x;
            out->y = e.button.y;
            out->buttons = v.buttons;
            return 1;
        }
        // The renderer has lost the contents of its targets, or its textures altogether, so they
        // must be made again.
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            out->type = PEV_RENDER_RESET;
            return 1;
        default:
            return TranslateExtraEvent(e, out);
    }
}

}  // namespace

unsigned VirtualKeyOfKeycode(int keycode) {
    // SDL names letter keys by the small letter and virtual keys by the capital: 'a' (97) becomes
    // 65. Letters and digits are not in the table.
    if (keycode >= 'a' && keycode <= 'z') return static_cast<unsigned>(keycode - 'a' + 'A');
    if (keycode >= '0' && keycode <= '9') return static_cast<unsigned>(keycode);
    for (const KeyPair& k : kKeys) {
        if (k.key == keycode) return k.vk;
    }
    return 0;
}

int KeycodeOfVirtualKey(unsigned vk) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<int>(vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9') return static_cast<int>(vk);
    // Several keys share one code, and the first in the table wins: 13 gives SDLK_RETURN and not
    // the keypad's Enter, 16 the left Shift. The order of kKeys therefore matters.
    for (const KeyPair& k : kKeys) {
        if (k.vk == vk) return k.key;
    }
    return 0;
}

int PollPlatformEvent(PlatformEvent* event) {
    VideoState& v = Video();
    // SIGTERM or SIGINT: as when the window is closed.
    if (TakeTerminationRequest()) {
        *event = PlatformEvent{};
        event->type = PEV_CLOSE;
        return 1;
    }
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        // Called on every poll, but does its work only the first time after a start or a shutdown.
        StartGameControllers();
        SDL_Event e;
        // SDL's poll stops once at a marker left by an earlier wait; a second pass finds
        // the events queued behind it.
        for (int pass = 0; pass < 2; ++pass) {
            while (SDL_PollEvent(&e)) {
                // The splash and dialog windows keep their own events and redraws.
                if (AuxWindowsHandleEvent(&e)) continue;
                // An event the program has no use for is dropped and the loop goes on, so 0 is
                // returned only after the queue has been worked through.
                if (Translate(e, event)) return 1;
            }
            if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0) break;
        }
        // Reached only when no event was handed out, so damaged aux windows are repainted once
        // after a burst of events, not once for each.
        AuxWindowsRefresh();
    }
    // Looked at last, so events already queued are delivered before the quit. Clearing the flag
    // makes it arrive once.
    if (v.quitPosted) {
        v.quitPosted = 0;
        *event = PlatformEvent{};
        event->type = PEV_QUIT;
        return 1;
    }
    return 0;
}

int WaitForEvent(int timeoutMs) {
    VideoState& v = Video();
    // Either one makes the next poll return an event, so there is nothing to wait for. Neither is
    // cleared here.
    if (v.quitPosted || TerminationPending()) return 1;
    int events = SDL_WasInit(SDL_INIT_EVENTS) != 0;
    // With a replaced clock, time moves only as the replacement says, so no real time may be spent
    // here: the queue is looked at once and the timeout ignored.
    if (ClockIsReplaced()) {
        if (!events) return 0;
        SDL_PumpEvents();
        return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
    }
    if (timeoutMs < 0) timeoutMs = 0;
    if (!events) {
        // Without SDL's events nothing can cut the wait short; sleeping it out keeps the caller's
        // loop from spinning.
        SDL_Delay(static_cast<Uint32>(timeoutMs));
        return 0;
    }
    // Given no place to put the event, SDL leaves it in the queue for the next poll.
    return SDL_WaitEventTimeout(nullptr, timeoutMs);
}

void PostQuitEvent() {
    Video().quitPosted = 1;
}

void FlushEvents() {
    Video().quitPosted = 0;
    // The releases of buttons now held may be among the events thrown away, so the buttons are
    // taken as up.
    Video().buttons = 0;
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        // Brings in what the system still holds, so that the flush discards it too and it does not
        // turn up at the next poll.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}
