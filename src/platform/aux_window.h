// Small windows of our own beside the main one: the setup dialog and the splash picture.
#pragma once

#include <cstdint>
#include <string>

struct AuxWindow;

enum AuxEventType {
    AUX_NONE = 0,
    AUX_MOUSE_DOWN,
    AUX_MOUSE_UP,
    AUX_MOUSE_MOVE,
    AUX_KEY,
    AUX_CLOSE,
    AUX_EXPOSE,
    AUX_WHEEL,  // key: notches, positive toward the user (down)
    AUX_DROP    // path: the file or folder dropped onto the window
};

struct AuxEvent {
    int type = AUX_NONE;
    int x = 0, y = 0;  // pointer position in window pixels
    int key = 0;       // virtual-key code for AUX_KEY (13 Enter, 27 Escape, 32 Space, 9 Tab, ...)
    std::string path;  // AUX_DROP's file or folder, UTF-8
};

// 1 when windows can really be shown to a person (not SDL's dummy or offscreen driver).
int DisplayAvailable();

// A window of width x height pixels, centred on the screen and raised above the others.
// Borderless windows carry no title bar. Null when no window can be made.
AuxWindow* AuxWindowCreate(const char* title, int width, int height, int borderless);
void AuxWindowDestroy(AuxWindow* window);
// Shows a picture of the window's size, 0x00RRGGBB pixels, top row first; kept for redraws.
void AuxWindowShow(AuxWindow* window, const uint32_t* pixels);
// Redraws the last picture (after an expose).
void AuxWindowRedraw(AuxWindow* window);
// Takes the next event of this window; waits up to timeoutMs (0 = do not wait).
// Returns 0 when there was none.
int AuxWindowNextEvent(AuxWindow* window, AuxEvent* event, int timeoutMs);
// The window system's id of the window, which its events carry; 0 for none.
unsigned AuxWindowSystemId(const AuxWindow* window);
// Handles the events of every open aux window that the main pump meets (redraws);
// returns 1 when the event belonged to one. `sdlEvent` is an SDL_Event.
int AuxWindowsHandleEvent(const void* sdlEvent);
// Redraws every open aux window whose picture was damaged.
void AuxWindowsRefresh();
