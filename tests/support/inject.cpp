// Window-system events pushed into SDL's queue as the user would make them.
#include "inject.h"

#include "platform/events.h"
#include "platform/video_state.h"

namespace {

// Gives 0 while there is no window; the events are pushed all the same.
Uint32 WindowId() {
    return Video().window ? SDL_GetWindowID(Video().window) : 0;
}

// Queues a press followed by its release. SDL_PushEvent copies the event, so the same struct can
// be altered and pushed again.
void PushKey(SDL_Keycode key, Uint16 mod, int repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = WindowId();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

// Translates the program's button bits into SDL's mask; bits other than left and right are
// dropped.
Uint32 MaskOfButtons(unsigned buttons) {
    return ((buttons & BUTTON_LEFT_BIT) ? SDL_BUTTON_LMASK : 0) |
           ((buttons & BUTTON_RIGHT_BIT) ? SDL_BUTTON_RMASK : 0);
}

}  // namespace

// Returns 0 for a name SDL doesn't know, without queueing anything. A 1 means that the name was
// found, not that SDL accepted the events.
int InjectKeyName(const char* name, int withAlt, int repeat) {
    SDL_Keycode key = SDL_GetKeyFromName(name);
    if (key == SDLK_UNKNOWN) return 0;
    PushKey(key, withAlt ? KMOD_LALT : KMOD_NONE, repeat);
    return 1;
}

// Takes the program's own mapping from virtual keys to SDL keycodes; a code it maps to 0 queues
// nothing.
int InjectVirtualKey(unsigned vk) {
    int key = KeycodeOfVirtualKey(vk);
    if (!key) return 0;
    PushKey(key, KMOD_NONE);
    return 1;
}

// Only the absolute position is filled in; the relative motion stays 0.
void InjectMouseMove(int x, int y, unsigned buttons) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = WindowId();
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = MaskOfButtons(buttons);
    SDL_PushEvent(&e);
}

void InjectMouseButton(int button, int down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = WindowId();
    // Button 1 is the right one, and other values count as the left. The click count is fixed at
    // 1, so two quick calls are not marked as a double click.
    e.button.button = button == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void InjectWindowEvent(int kind) {
    SDL_Event e{};
    // A lost render device is an event type of its own in SDL, not a kind of window event, so it
    // is pushed separately.
    if (kind == INJECT_RENDER_RESET) {
        e.type = SDL_RENDER_DEVICE_RESET;
        SDL_PushEvent(&e);
        return;
    }
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowId();
    switch (kind) {
        case INJECT_MINIMIZE:
            e.window.event = SDL_WINDOWEVENT_MINIMIZED;
            break;
        case INJECT_RESTORE:
            e.window.event = SDL_WINDOWEVENT_RESTORED;
            break;
        case INJECT_EXPOSE:
            e.window.event = SDL_WINDOWEVENT_EXPOSED;
            break;
        // A kind not listed above also ends up as a close request.
        default:
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            break;
    }
    SDL_PushEvent(&e);
}

// Resizes the real window instead of faking an event, so SDL itself reports the change.
void ResizeWindow(int width, int height) {
    if (Video().window) SDL_SetWindowSize(Video().window, width, height);
}

void AuxWindowInjectEvent(AuxWindow* w, const AuxEvent& event) {
    if (!w) return;
    SDL_Event e{};
    // The id directs the event to this auxiliary window instead of the main one.
    Uint32 id = AuxWindowSystemId(w);
    switch (event.type) {
        case AUX_MOUSE_DOWN:
        case AUX_MOUSE_UP:
            e.type = event.type == AUX_MOUSE_DOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = id;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = event.type == AUX_MOUSE_DOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = event.x;
            e.button.y = event.y;
            break;
        case AUX_MOUSE_MOVE:
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = id;
            e.motion.x = event.x;
            e.motion.y = event.y;
            break;
        case AUX_KEY: {
            e.type = SDL_KEYDOWN;
            e.key.windowID = id;
            e.key.state = SDL_PRESSED;
            int k = event.key;
            // Turns virtual-key codes into SDL keycodes. SDL names letter keys by their lower-case
            // character, so 'A' (65) becomes 'a' (97); codes not listed pass through unchanged.
            // Only the press is sent, with no release.
            e.key.keysym.sym = k == 13                  ? SDLK_RETURN
                               : k == 27                ? SDLK_ESCAPE
                               : k == 32                ? SDLK_SPACE
                               : k == 38                ? SDLK_UP
                               : k == 40                ? SDLK_DOWN
                               : k == 37                ? SDLK_LEFT
                               : k == 39                ? SDLK_RIGHT
                               : (k >= 'A' && k <= 'Z') ? k - 'A' + 'a'
                                                        : k;
            break;
        }
        case AUX_CLOSE:
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = id;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            break;
        case AUX_WHEEL:
            e.type = SDL_MOUSEWHEEL;
            e.wheel.windowID = id;
            // SDL counts scrolling away from the user as positive, so a key of 1 becomes y = -1,
            // one notch toward the user.
            e.wheel.y = -event.key;
            e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            break;
        case AUX_DROP:
            e.type = SDL_DROPFILE;
            e.drop.windowID = id;
            // The receiver of a drop event frees the name with SDL_free, so it needs its own copy
            // from SDL's allocator and not a pointer into event.path.
            e.drop.file = SDL_strdup(event.path.c_str());
            break;
        // An unknown type leaves without pushing a half-filled event.
        default:
            return;
    }
    SDL_PushEvent(&e);
}

void InjectWheel(int notchesTowardUser) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = WindowId();
    // Same sign rule as for the auxiliary windows: 2 notches toward the user give y = -2.
    e.wheel.y = -notchesTowardUser;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
}

// Sends a full press and release, so a button can't be held down through this call.
void InjectControllerButton(int button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    e.type = SDL_CONTROLLERBUTTONUP;
    e.cbutton.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

// The value must fit a signed 16-bit number, -32768 to 32767. The stick doesn't return by itself:
// the caller sends 0 to centre it.
void InjectControllerStick(int axis, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = static_cast<Sint16>(value);
    SDL_PushEvent(&e);
}

void InjectDrop(const char* path) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.windowID = WindowId();
    // Copied because whoever handles the event frees the string; the caller keeps its own path.
    e.drop.file = SDL_strdup(path);
    SDL_PushEvent(&e);
}
