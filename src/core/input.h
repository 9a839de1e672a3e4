// The message pump, the input state the screens consume, the pointer shapes and the tick clock.
#pragma once

#include <string>

#include "platform/events.h"

struct InputState {
    unsigned lastKey = 0;  // virtual-key code of the latest key press; 0 = none pending
    int mouseX = 0;        // logical screen coordinates
    int mouseY = 0;
    int pointerSeen = 0;  // 1 once the window system has told where the pointer is
    int leftDown = 0;
    int clickX = -1;  // last left press; -1 = no click pending
    int clickY = -1;
    int rightDown = 0;
    int rightX = -1;  // pointer while the right button was last seen held; -1 = none pending
    int rightY = -1;
    int cursorShape = 104;
    int cursorRequest = 0;  // 0 = none
    int wheel = 0;          // notches turned since the screen last looked, positive = down
    std::string dropped;    // a file or folder dropped onto the window; empty = none
};

extern InputState g_input;

// No input pending and no pump hook, pump tick or screenshot function installed.
void ResetInputState();

// Cursor codes, written by the screens as characters.
enum {
    CURSOR_CODE_ARROW = 'h',
    CURSOR_CODE_PAGE_BACK = '{',
    CURSOR_CODE_PAGE_FORWARD = '|',
    CURSOR_CODE_HAND = '}'
};

// Handles every waiting message, then runs the pump tick (the music's); never blocks.
void PumpMessages();
// Milliseconds of the clock in ticks of 20 ms; wraps in 32 bits, so only differences count.
int GetTicks();
// Ticks from start to now, correct across the wrap (a plain int subtraction could overflow).
int TicksSince(int start);
// The shape changes at the next PumpMessages.
void RequestCursor(int code);
// 0 re-applies the current shape; unknown codes hide the pointer.
void SetCursorShape(int code);
// The main window procedure: presentation duties, then the input rules.
void MainWindowProc(const PlatformEvent& event);

// Called at the start of every PumpMessages; lets tests drive loops frame by frame.
using PumpHook = void (*)();
void SetPumpHook(PumpHook hook);
// Runs at the end of every PumpMessages; the start-up installs the music's tick here.
void SetPumpTick(PumpHook tick);
// The screenshot key (F12) runs this instead of reaching the screens, so that it works on
// every screen and never ends a wait of the title or the outro. Set by the application.
void SetScreenshotFunction(PumpHook take);
// What a file or folder dropped onto the window does (set by the application; none: nothing).
using DropFunction = void (*)(const std::string& path);
void SetDropFunction(DropFunction onDrop);
constexpr unsigned kScreenshotKey = 123;
