// State shared by the platform's window, event and cursor modules (and the test support's
// injected events and read-back frames; never included by the program elsewhere).
#pragma once

#include <SDL.h>

#include "platform/frame_pacing.h"
#include "platform/window.h"

struct VideoState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    int depth = 32;
    int windowWidth = 0;  // the client size outside full screen
    int windowHeight = 0;
    int windowX = 0;  // where the window stood before full screen; placeKnown = 1 once recorded
    int windowY = 0;
    int placeKnown = 0;
    int wasMaximized = 0;  // the window was maximized when it went full screen
    int frameLeft = 0;     // the window manager's frame around it then, for putting it back
    int frameTop = 0;
    WindowPlacement nextPlace;  // PlaceNextWindow's; width 0 = none
    int smooth = 1;
    FramePacer pacer;
    int started = 0;
    unsigned buttons = 0;
    int quitPosted = 0;

    unsigned char* lockedPixels = nullptr;
    int lockedPitch = 0;
    int lockedReplaced = 0;  // the rows locked are a test's (test_seams.h), not the texture's
};

VideoState& Video();
// Starts SDL's video and the other subsystems named, with the program's choice of renderer.
int SdlVideoInit(Uint32 subsystems);

// window_desktop.cpp or window_web.cpp: the main window of width x height at x, y (centred
// on the desktop, whose bounds are desk), or full screen; 1 on success. And what follows
// each presented frame.
int OpenMainWindow(const char* title, const SDL_Rect& desk, int x, int y, int width, int height,
                   int fullscreen);
void FrameShown();
