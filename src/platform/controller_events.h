// Game controllers, the mouse wheel and dropped files, turned into the platform's events:
// a pad acts as the keys a reader already knows, so the screens need nothing of their own.
// Used by the event module only (never included elsewhere).
#pragma once

#include <SDL.h>

#include "platform/events.h"

// 1 when e is a controller, wheel or drop event that the program uses, filled into out.
// Controllers plugged in while running are opened here, unplugged ones closed.
int TranslateExtraEvent(const SDL_Event& e, PlatformEvent* out);
// Starts SDL's controller support once, so that pads already plugged in announce themselves.
void StartGameControllers();
// Closes every open controller (at shutdown).
void CloseGameControllers();
