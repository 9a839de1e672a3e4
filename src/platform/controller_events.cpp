/*
 * Opens and closes game controllers as they come and go, and turns their buttons and left stick
 * into key presses, alongside wheel turns and dropped files. TranslateExtraEvent is the entry for
 * each SDL event: device events only update the list of open pads, while the others may fill in a
 * PlatformEvent. Stick movement goes through a remembered side per pad and axis, so that one push
 * makes one key press. StartGameControllers has to run first for pads to be announced, and
 * CloseGameControllers clears all the state so that a later start begins afresh.
 */
#include "platform/controller_events.h"

#include <SDL.h>

#include <vector>

namespace {

// The id is SDL's instance id, which stays with a pad while it is connected, unlike the device
// index it is opened by.
struct PadState {
    SDL_JoystickID id;
    SDL_GameController* pad;
};

// Per controller, the side its left stick is pushed to on each axis: -1, 0 or 1.
struct StickState {
    SDL_JoystickID id;
    int x;
    int y;
};

std::vector<PadState> g_pads;
std::vector<StickState> g_sticks;
int g_padsStarted = 0;

// The stick must pass well beyond its resting noise before it counts as a push, and come
// back nearer the middle before a second push counts.
constexpr int kStickPush = 20000;
// Between this and kStickPush the stick keeps the side it had, so jitter around one threshold
// cannot produce a string of key presses.
constexpr int kStickRelease = 12000;

// Virtual-key codes of the keys the pad stands for.
constexpr unsigned kVkReturn = 13, kVkEscape = 27, kVkPageUp = 33, kVkPageDown = 34;
constexpr unsigned kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40;

// Gives 0 for a button with no key, which KeyEvent turns into no event.
unsigned KeyOfButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return kVkUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return kVkDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return kVkLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return kVkRight;
        case SDL_CONTROLLER_BUTTON_A:
            return kVkReturn;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
            return kVkEscape;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return kVkPageUp;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return kVkPageDown;
        case SDL_CONTROLLER_BUTTON_START:
            return kVkPadMenu;
        default:
            return 0;
    }
}

// The pointer is into g_pads and goes stale when a pad is added or removed.
PadState* PadOf(SDL_JoystickID id) {
    for (PadState& p : g_pads) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

void OpenPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) return;
    // The pad has to be opened before its instance id can be asked for, so a duplicate is only
    // noticed afterwards.
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (PadOf(id)) {
        SDL_GameControllerClose(pad);  // already open: SDL counts each open
        return;
    }
    g_pads.push_back(PadState{id, pad});
}

void ClosePad(SDL_JoystickID id) {
    for (size_t i = 0; i < g_pads.size(); ++i) {
        if (g_pads[i].id == id) {
            SDL_GameControllerClose(g_pads[i].pad);
            g_pads.erase(g_pads.begin() + static_cast<long>(i));
            break;
        }
    }
    // The stick entry exists only if the pad's stick has ever moved, so it is looked for
    // separately.
    for (size_t i = 0; i < g_sticks.size(); ++i) {
        if (g_sticks[i].id == id) {
            g_sticks.erase(g_sticks.begin() + static_cast<long>(i));
            break;
        }
    }
}

// The side a stick axis now points to, with the hysteresis above.
int StickSide(int previous, int value) {
    // Full pushes are tested first, so a stick flung from 20000 to -25000 between two events
    // changes side at once without passing through 0.
    if (value >= kStickPush) return 1;
    if (value <= -kStickPush) return -1;
    // From side 1, a value of 15000 keeps 1 and 11000 gives 0; from side 0, the same 15000 stays
    // 0.
    if (previous != 0 && (value > kStickRelease || value < -kStickRelease)) return previous;
    return 0;
}

int KeyEvent(unsigned vk, PlatformEvent* out) {
    if (!vk) return 0;
    out->type = PEV_KEY_DOWN;
    out->key = vk;
    return 1;
}

// Adds a centred entry for a pad not met before. The reference holds only until g_sticks next
// changes.
StickState& StickOf(SDL_JoystickID id) {
    for (StickState& s : g_sticks) {
        if (s.id == id) return s;
    }
    g_sticks.push_back(StickState{id, 0, 0});
    return g_sticks.back();
}

int StickEvent(const SDL_ControllerAxisEvent& a, PlatformEvent* out) {
    int* side = nullptr;
    unsigned negative = 0, positive = 0;
    if (a.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        side = &StickOf(a.which).x;
        negative = kVkLeft;
        positive = kVkRight;
    } else if (a.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        side = &StickOf(a.which).y;
        negative = kVkUp;
        positive = kVkDown;
    } else {
        return 0;
    }
    const int now = StickSide(*side, a.value);
    const int before = *side;
    *side = now;
    // Only arriving at a new side makes a key press. The values 21000, 25000, 11000, 20500 on the
    // X axis give two presses of Right: at the first and the last. A held stick does not repeat.
    if (now == 0 || now == before) return 0;
    return KeyEvent(now < 0 ? negative : positive, out);
}

}  // namespace

void StartGameControllers() {
    if (g_padsStarted) return;
    // Set before the attempt, so a machine where it fails is not asked again at every poll.
    g_padsStarted = 1;
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    // A machine without joystick support still reads; the pad is an extra.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void CloseGameControllers() {
    // The pads are closed before the subsystem they belong to is shut down.
    for (PadState& p : g_pads) SDL_GameControllerClose(p.pad);
    g_pads.clear();
    g_sticks.clear();
    if (g_padsStarted && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_padsStarted = 0;
}

int TranslateExtraEvent(const SDL_Event& e, PlatformEvent* out) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // In this event `which` is a device index; in the removal event below it is an
            // instance id, which is why ClosePad searches by id.
            OpenPad(e.cdevice.which);
            return 0;
        case SDL_CONTROLLERDEVICEREMOVED:
            ClosePad(e.cdevice.which);
            return 0;
        case SDL_CONTROLLERBUTTONDOWN:
            return KeyEvent(KeyOfButton(e.cbutton.button), out);
        case SDL_CONTROLLERAXISMOTION:
            return StickEvent(e.caxis, out);
        case SDL_MOUSEWHEEL: {
            int steps = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            if (steps == 0) return 0;
            out->type = PEV_WHEEL;
            out->wheel = -steps;  // SDL counts away from the user as positive
            return 1;
        }
        case SDL_DROPFILE: {
            char* path = e.drop.file;
            if (!path) return 0;
            out->type = PEV_DROP;
            out->path = path;
            // SDL leaves the dropped name to the receiver to free.
            SDL_free(path);
            return 1;
        }
        default:
            return 0;
    }
}
