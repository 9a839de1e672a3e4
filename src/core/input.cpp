/*
 * Feeds window events into g_input, where the screens pick them up. PumpMessages drains the queue
 * through MainWindowProc, which hands each event to the display first and then records keys,
 * mouse, wheel and drops. Cursor requests go the other way: RequestCursor stores a code and the
 * next pump applies it. GetTicks and TicksSince measure time in steps of 20 ms.
 */
#include "core/input.h"

#include <cstdint>

#include "core/app_state.h"
#include "display/main_window.h"
#include "platform/clock.h"
#include "platform/cursors.h"

InputState g_input;

namespace {

PumpHook g_pumpHook = nullptr;
PumpHook g_pumpTick = nullptr;
PumpHook g_screenshot = nullptr;
DropFunction g_onDrop = nullptr;

int ShapeOfCode(int code) {
    switch (code) {
        case CURSOR_CODE_ARROW:
            return CURSOR_ARROW;
        case CURSOR_CODE_PAGE_BACK:
            return CURSOR_PAGE_BACK;
        case CURSOR_CODE_PAGE_FORWARD:
            return CURSOR_PAGE_FORWARD;
        case CURSOR_CODE_HAND:
            return CURSOR_HAND;
        default:
            return -1;
    }
}

// Maps a window position to logical screen coordinates and updates the buttons. Nothing changes
// while output is inactive or the picture has no size, which also keeps zero out of the divisions.
void MouseRules(const PlatformEvent& e) {
    const DisplayState& d = g_display;
    if (!d.outputActive || d.pictureWidth < 1 || d.pictureHeight < 1) return;
    // The position as the window system's 16-bit parameter: outside the picture it wraps.
    unsigned px = static_cast<unsigned>(e.x - d.pictureX) & 0xFFFF;
    unsigned py = static_cast<unsigned>(e.y - d.pictureY) & 0xFFFF;
    // With a picture 1280 wide and a screen of 640, px 640 gives x 320. One pixel left of the
    // picture px is 65535, so x is 32767, well off the screen rather than negative.
    int x = static_cast<int>(px * static_cast<unsigned>(g_app.screenWidth) /
                             static_cast<unsigned>(d.pictureWidth));
    int y = static_cast<int>(py * static_cast<unsigned>(g_app.screenHeight) /
                             static_cast<unsigned>(d.pictureHeight));
    g_input.mouseX = x;
    g_input.mouseY = y;
    g_input.pointerSeen = 1;
    int left = (e.buttons & BUTTON_LEFT_BIT) ? 1 : 0;
    // Only the change from up to down sets the click point; a drag leaves it where it began.
    if (left && !g_input.leftDown) {
        g_input.clickX = x;
        g_input.clickY = y;
    }
    g_input.leftDown = left;
    g_input.rightDown = (e.buttons & BUTTON_RIGHT_BIT) ? 1 : 0;
    if (g_input.rightDown) {
        g_input.rightX = x;
        g_input.rightY = y;
    }
}

}  // namespace

void MainWindowProc(const PlatformEvent& e) {
    DisplayWindowEvent(e);
    switch (e.type) {
        case PEV_KEY_DOWN:
            if (e.key == kScreenshotKey && g_screenshot) {
                g_screenshot();
            } else {
                g_input.lastKey = e.key;
            }
            break;
        case PEV_MOUSE_MOVE:
        case PEV_LEFT_DOWN:
        case PEV_LEFT_UP:
        case PEV_RIGHT_DOWN:
        case PEV_RIGHT_UP:
            MouseRules(e);
            break;
        case PEV_WHEEL:
            g_input.wheel += e.wheel;
            break;
        case PEV_DROP:
            g_input.dropped = e.path;
            if (g_onDrop) g_onDrop(e.path);
            break;
        default:
            break;
    }
}

void PumpMessages() {
    if (g_pumpHook) g_pumpHook();
    for (;;) {
        PlatformEvent e;
        int handled = 0;
        if (PollPlatformEvent(&e)) {
            // A quit ends the pump at once and leaves later events unread, but the tick still
            // runs.
            if (e.type == PEV_QUIT) {
                g_app.windowClosed = 1;
                if (g_pumpTick) g_pumpTick();
                return;
            }
            MainWindowProc(e);
            handled = 1;
        }
        // Looked at after each event and once more when the queue is empty, so a request is met
        // even without events.
        if (g_input.cursorRequest != 0) {
            SetCursorShape(g_input.cursorRequest);
            g_input.cursorRequest = 0;
        }
        if (!handled) break;
    }
    if (g_pumpTick) g_pumpTick();
}

// 61234 ms is 61 * 50 + 234 / 20 = 3061 ticks.
int GetTicks() {
    uint64_t ms = ClockMilliseconds();
    uint32_t seconds = static_cast<uint32_t>(ms / 1000);
    uint32_t part = static_cast<uint32_t>(ms % 1000);
    return static_cast<int>(seconds * 50u + part / 20u);
}

// The unsigned subtraction wraps with the clock: from 2147483647 to -2147483648 it gives 1 tick.
int TicksSince(int start) {
    return static_cast<int>(static_cast<uint32_t>(GetTicks()) - static_cast<uint32_t>(start));
}

void RequestCursor(int code) {
    g_input.cursorRequest = code;
}

void SetCursorShape(int code) {
    if (code == 0) code = g_input.cursorShape;
    g_input.cursorShape = code;
    ShowCursorShape(ShapeOfCode(code));
}

void ResetInputState() {
    g_input = InputState{};
    g_pumpHook = nullptr;
    g_pumpTick = nullptr;
    g_screenshot = nullptr;
    g_onDrop = nullptr;
}

void SetPumpHook(PumpHook hook) {
    g_pumpHook = hook;
}

void SetPumpTick(PumpHook tick) {
    g_pumpTick = tick;
}

void SetDropFunction(DropFunction onDrop) {
    g_onDrop = onDrop;
}

void SetScreenshotFunction(PumpHook take) {
    g_screenshot = take;
}
