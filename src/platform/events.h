// Window-system events, already translated: keys as virtual-key codes, mouse positions in
// client coordinates, button states as bit 0 = left, bit 1 = right.
#pragma once

#include <string>

enum PlatformEventType {
    PEV_NONE = 0,
    PEV_QUIT,      // the quit message posted by PostQuitEvent
    PEV_CLOSE,     // the user asked to close the window (or the program was interrupted)
    PEV_KEY_DOWN,  // key = virtual-key code; repeats included
    PEV_MOUSE_MOVE,
    PEV_LEFT_DOWN,
    PEV_LEFT_UP,
    PEV_RIGHT_DOWN,
    PEV_RIGHT_UP,
    PEV_ACTIVATE,  // minimized tells whether the window is minimized
    PEV_SIZE,      // minimized = 1: minimized or hidden; else restored or resized
    PEV_MOVE,
    PEV_REDRAW,             // the window system wants the picture drawn again
    PEV_RENDER_RESET,       // the display lost its surfaces
    PEV_TOGGLE_FULLSCREEN,  // Alt+Enter
    PEV_WHEEL,              // wheel = notches turned, positive toward the user (down)
    PEV_DROP,               // path = a file or folder dropped onto the window
};

constexpr unsigned BUTTON_LEFT_BIT = 1;
constexpr unsigned BUTTON_RIGHT_BIT = 2;

struct PlatformEvent {
    int type = PEV_NONE;
    unsigned key = 0;
    int x = 0;
    int y = 0;
    unsigned buttons = 0;  // button state after this event
    int minimized = 0;
    int wheel = 0;
    std::string path;
};

// The key a game controller's Start button gives: the keyboard's menu key, which takes the
// reader back to the menu as Escape does in the viewer.
constexpr unsigned kVkPadMenu = 93;

// Takes the next event that matters; 0 when the queue is empty. Never blocks.
int PollPlatformEvent(PlatformEvent* event);
// Sleeps until an event is waiting or timeoutMs has passed; 1 when one is waiting.
// Returns at once while the clock is replaced, since tests drive time themselves.
int WaitForEvent(int timeoutMs);
// Queues the quit message; it is delivered once, after the events already waiting.
void PostQuitEvent();
// Drops everything waiting, the quit message included (a fresh start for tests).
void FlushEvents();

// Virtual-key code of an SDL key code; 0 for keys without one.
unsigned VirtualKeyOfKeycode(int keycode);
// The SDL key code that gives the virtual-key code; 0 when none does.
int KeycodeOfVirtualKey(unsigned vk);
