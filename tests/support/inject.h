// Queues window-system events as if they came from the user, for the main window and the
// small windows beside it.
#pragma once

#include "platform/aux_window.h"

// A key press and release by SDL key name ("Return", "Page Up", "A"); 0 for an unknown name.
// repeat: the press is one of the system's repeats of a held key.
int InjectKeyName(const char* name, int withAlt = 0, int repeat = 0);
// A key press and release by virtual-key code; 0 when no key gives that code.
int InjectVirtualKey(unsigned vk);
// Positions in client coordinates; buttons: bit 0 left, bit 1 right held.
void InjectMouseMove(int x, int y, unsigned buttons);
// button: 0 left, 1 right.
void InjectMouseButton(int button, int down, int x, int y);
enum { INJECT_MINIMIZE, INJECT_RESTORE, INJECT_EXPOSE, INJECT_CLOSE, INJECT_RENDER_RESET };
void InjectWindowEvent(int kind);
// Resizes the window's client area, as a user dragging its frame would.
void ResizeWindow(int width, int height);
// Queues an event for a small window as if the person had made it.
void AuxWindowInjectEvent(AuxWindow* window, const AuxEvent& event);
// Wheel notches, positive toward the user (down).
void InjectWheel(int notchesTowardUser);
// A game controller's button pressed and released (SDL_GameControllerButton numbers).
void InjectControllerButton(int button);
// A game controller's stick axis moved to value (SDL_GameControllerAxis numbers).
void InjectControllerStick(int axis, int value);
// A file or folder dropped onto the window.
void InjectDrop(const char* path);
